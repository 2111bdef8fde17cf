#!/usr/bin/env bash
# Builds the program and starts it. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMNEMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target mnemora mnemora-cli
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the program on: start it from a desktop session, or on a virtual"
  echo "X server with: xvfb-run build/bin/mnemora"
  exit 1
fi
exec build/bin/mnemora
