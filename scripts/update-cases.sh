#!/usr/bin/env bash
# Rewrites the expected outputs of the translation cases (tests/cases/NAME.mac and
# NAME.err) from what the built mnemora-cli produces now, so that a change of the
# translation shows up as a diff to review: run it, then read `git diff tests/cases`.
# Builds first when build/bin/mnemora-cli is missing; NAME arguments limit it to those.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$PWD/build/bin/mnemora-cli
[[ -x $cli ]] || { cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j "$(nproc)" --target mnemora-cli; }
names=("$@")
if ((${#names[@]} == 0)); then
  for source in tests/cases/*.asm; do names+=("$(basename "$source" .asm)"); done
fi
# The cases run in their folder, so that an argument may name a listing of the case's own.
cd tests/cases
for name in "${names[@]}"; do
  base=$name
  args=()
  [[ -f $base.args ]] && mapfile -t args < <(grep -v '^$' "$base.args")
  [[ -f $base.otl ]] && args+=("--dest-listing=$base.otl")
  status=0
  "$cli" "${args[@]}" -q -o "$base.mac" --error-list "$base.err" "$base.asm" || status=$?
  ((status < 2)) || { echo "$name: mnemora-cli failed (exit $status)" >&2; exit 1; }
  echo "$name: exit $status"
done
