#!/usr/bin/env bash
# The main job: builds generation 4 quietly and runs the persistence demo (registry, then INI
# file), each as one table of the kept values.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
log=build/demo-build.log
mkdir -p build
echo "Building generation 4 (the build's log is in $log) ..."
if ! { cmake --preset gen4 && cmake --build --preset gen4 -j "${ZOR_JOBS:-$(nproc)}" --target zorform; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "demo: the build failed; the whole log is in $log" >&2
  exit 1
fi
echo
examples/run-demo.sh registry build/gen4
echo
examples/run-demo.sh ini build/gen4
