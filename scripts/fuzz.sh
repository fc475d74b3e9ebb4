#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for a
# bounded time, starting from the committed seed corpus.
# Usage: [JOBS=N] [TORNAVEX_WARNINGS_AS_ERRORS=ON] scripts/fuzz.sh [SECONDS_PER_TARGET] [libFuzzer flags...]
# JOBS: compile jobs at once, the number of cores by default.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"; shift || true
jobs="${JOBS:-$(nproc)}"
dir="$root/build-fuzz"
cmake -S "$root" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORNAVEX_SANITIZE=address -DTORNAVEX_BUILD_FUZZERS=ON -DTORNAVEX_BUILD_TESTS=OFF \
  -DTORNAVEX_BUILD_BENCHMARKS=OFF -DTORNAVEX_WARNINGS_AS_ERRORS="${TORNAVEX_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  targets+=("tornavex_$(basename "$source" .cpp)")
done
cmake --build "$dir" -j"$jobs" --target "${targets[@]}"

for target in "${targets[@]}"; do
  name="${target#tornavex_}"
  name="${name%_fuzz}"
  work="$(mktemp -d)"
  cp -r "$root/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "=== fuzzing $name for ${seconds}s ==="
  status=0
  "$dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "$@" "$work" \
    >"$work.log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    tail -40 "$work.log" >&2
    echo "fuzz target $name failed" >&2
    rm -rf "$work" "$work.log"
    exit "$status"
  fi
  grep -E "^(Done|stat::number_of_executed_units)" "$work.log" || true
  rm -rf "$work" "$work.log"
done
