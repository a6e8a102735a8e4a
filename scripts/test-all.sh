#!/usr/bin/env bash
# Builds and runs every test of both generations, plainly and under the sanitizers, both
# generations once more with real windows (the Qt widget set under a private X server), the
# fuzz targets for a bounded time (clang), then the whole suite again as Windows programs
# under Wine (scripts/test-windows.sh).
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
# Tests that depend on being headless carry "Headless" in their names.
# NOTE: with real windows a test depends on the window manager's timing as well as on our
# code; a test that fails there runs once more, and only a second failure counts.
for preset in gen4 gen3; do
  echo "=== $preset with windows (ZOR_WIDGETSET=qt under Xvfb)"
  ZOR_WIDGETSET=qt ./scripts/with-x.sh ctest --preset "$preset" -j "$jobs" -E Headless --timeout 120 \
    --repeat until-pass:2
done
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
./scripts/test-windows.sh
