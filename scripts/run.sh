#!/usr/bin/env bash
# Builds the converter (release) and starts it with the WAV files given,
# as if they had been dropped onto it.
# Usage: [JOBS=N] scripts/run.sh FILE.wav...   (JOBS: compile jobs, the number of cores by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" build
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release \
  -DTORNAVEX_BUILD_TESTS=OFF -DTORNAVEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-release" --target TORNAVEX_v02_Kestrune -j"${JOBS:-$(nproc)}"
exec "$root/build-release/app/TORNAVEX_v02_Kestrune" "$@"
