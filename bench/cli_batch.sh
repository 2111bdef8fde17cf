#!/usr/bin/env bash
# Many small files in one call: FILES generated sources of STATEMENTS statements each,
# translated by one `mnemora-cli *.asm`; prints files/s and lines/s.
# Usage: bench/cli_batch.sh [FILES] [STATEMENTS]    (build first: bash scripts/test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
bash "$root/scripts/ensure-packages.sh" bc
files=${1:-1000}
statements=${2:-1600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for i in $(seq "$files"); do "$bin/gen8080" "$i" "$statements" > "$work/p$i.asm"; done
lines=$(cat "$work"/*.asm | wc -l)
start=$(date +%s.%N)
(cd "$work" && "$bin/mnemora-cli" -q ./*.asm) || true
end=$(date +%s.%N)
t=$(echo "$end - $start" | bc -l)
printf 'batch: %d files, %d lines in all, %.3f s: %.0f files/s, %.0f lines/s\n' "$files" "$lines" "$t" \
  "$(echo "$files / $t" | bc -l)" "$(echo "$lines / $t" | bc -l)"
