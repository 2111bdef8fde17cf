#!/usr/bin/env bash
# Builds the program and starts it (arguments go to the program: a source file to
# open). Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display there is nothing to show the program on: say so before building.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the program on: start it from a desktop session, or build it"
  echo "and start it on a virtual X server with: xvfb-run bash scripts/run.sh"
  exit 1
fi
bash scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMNEMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target mnemora mnemora-cli
exec build/bin/mnemora "$@"
