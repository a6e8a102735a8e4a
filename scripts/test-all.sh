#!/usr/bin/env bash
# Builds and runs every test of both generations, plainly and under the sanitizers, the fuzz
# targets for a bounded time (clang), then the whole suite again as Windows programs under
# Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
for preset in gen4 gen3 gen4-san gen3-san; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
./scripts/test-windows.sh
