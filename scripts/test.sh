#!/usr/bin/env bash
# Builds and runs every test: a normal build, an ASan+UBSan build and a
# ThreadSanitizer build, each through ctest, then the fuzz targets for a
# bounded time. Warnings are errors here.
# Usage: [JOBS=N] scripts/test.sh    (JOBS: builds and tests run at once;
#                                     the number of cores by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/install-deps.sh" test

run_suite() {
  local name="$1"; shift
  local dir="$root/build-test-$name"
  echo "=== $name build ==="
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORNAVEX_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

run_suite normal
run_suite asan -DTORNAVEX_SANITIZE=address -DTORNAVEX_BUILD_BENCHMARKS=OFF
run_suite tsan -DTORNAVEX_SANITIZE=thread -DTORNAVEX_BUILD_BENCHMARKS=OFF

if [[ -x "$root/scripts/fuzz.sh" ]]; then
  JOBS="$jobs" TORNAVEX_WARNINGS_AS_ERRORS=ON "$root/scripts/fuzz.sh" 30
fi
