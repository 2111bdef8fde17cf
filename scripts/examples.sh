#!/usr/bin/env bash
# Translates the example sources with mnemora-cli and shows each translation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target mnemora-cli
mkdir -p build/examples
for source in examples/*.asm; do
  name=$(basename "$source" .asm)
  status=0
  build/bin/mnemora-cli -o "build/examples/$name.mac" "$source" || status=$?
  echo "== $source -> build/examples/$name.mac (exit status $status)"
  tr -d '\r' < "build/examples/$name.mac"
done
