#!/usr/bin/env bash
# What a short run of mnemora-cli costs: the instructions of the whole process, counted
# by callgrind (the same figure on every machine), and the part of them outside main
# (the dynamic loader, static initializers, exit). Prints them for a one-line file and,
# if one is given, for FILE, each with the default options, --verify and -x.
# Usage: bench/cli_startup.sh [FILE]    (build first: bash scripts/test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
bash "$root/scripts/ensure-packages.sh" valgrind
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '\tMOV\tA,B\n' > "$work/one-line.asm"
files=("$work/one-line.asm")
[ $# -gt 0 ] && files+=("$1")

printf '%-24s %-10s %14s %14s %14s\n' file options "whole process" "in main" "outside main"
for file in "${files[@]}"; do
  name=$(basename "$file")
  [ "$file" = "$work/one-line.asm" ] && name="one line"
  for mode in "" --verify -x; do
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
      "$bin/mnemora-cli" -q $mode -o /dev/null "$file" > /dev/null 2> "$work/valgrind.log" || true
    total=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/valgrind.log" | head -1)
    main=$(callgrind_annotate --inclusive=yes "$work/callgrind.out" 2> /dev/null |
      sed -n 's/^ *\([0-9,]*\) .*:main \[.*/\1/p' | tr -d , | head -1)
    printf '%-24s %-10s %14d %14d %14d\n' "$name" "${mode:-(none)}" "$total" "${main:-0}" "$((total - ${main:-0}))"
  done
done
