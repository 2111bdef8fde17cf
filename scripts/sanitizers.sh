#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/, runs each libFuzzer target (tests/fuzz) for SECONDS seconds (default
# 60) from its seed corpus, then the whole test suite there. Any sanitizer report,
# fuzzer finding or failed test fails the script.
#   bash scripts/sanitizers.sh            # what CI runs
#   bash scripts/fuzz.sh 1800             # fuzz longer, without the test suite
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/ensure-packages.sh clang libclang-rt-14-dev
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DMNEMORA_BUILD_TESTS=ON -DMNEMORA_FUZZ=ON
cmake --build build-sanitize -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/leaks-outside-the-project.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/fuzz.sh "$seconds" build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
