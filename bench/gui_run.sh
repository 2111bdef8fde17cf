#!/usr/bin/env bash
# The desktop program's translate command over the built-in sample and a generated
# 100,000-line source, with the windows shown: offscreen and on a real X server (Xvfb).
# Prints the run's wall time beside mnemora-cli's on the same file and options, the
# overhead per line, the longest time the screen went without an update and the longest
# the window did not answer input, with the find bar and linked scrolling on and off; the
# longest it did not answer between opening the file and Start; and the windows' start.
# Usage: bench/gui_run.sh        (build first: bash scripts/test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

"$bin/mnemora-cli" --dump sample > "$work/sample.asm"
"$bin/gen8080" 2 82000 > "$work/generated.asm"
head -n 100000 "$work/generated.asm" > "$work/generated-100k.asm"

echo "== offscreen"
QT_QPA_PLATFORM=offscreen "$bin/gui_run_benchmark" "$bin/mnemora-cli" "$work/sample.asm" "$work/generated-100k.asm"

if command -v Xvfb >/dev/null; then
  display=:$((200 + $$ % 300))
  Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  echo "== Xvfb"
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$bin/gui_run_benchmark" "$bin/mnemora-cli" "$work/sample.asm" "$work/generated-100k.asm"
fi
