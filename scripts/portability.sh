#!/usr/bin/env bash
# Builds the layers below the windows and mnemora-cli with clang while glibc declares
# nothing GNU-only (tests/portability/GnuHidden.h): a call or flag only Linux has fails
# to compile here unless it stands behind a check with a portable fallback, as a macOS
# or BSD build would need. Installs clang first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh clang
CXX=clang++ cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DMNEMORA_GUI=OFF -DMNEMORA_BUILD_TESTS=OFF \
  "-DCMAKE_CXX_FLAGS=-include $PWD/tests/portability/GnuHidden.h" > /dev/null
cmake --build build-portable -j "$(nproc)"
echo "mnemora-cli builds without GNU-only declarations"
