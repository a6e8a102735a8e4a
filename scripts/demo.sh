#!/usr/bin/env bash
# The main job: builds generation 4 and runs the persistence demo (registry, then INI file).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset gen4 >/dev/null
cmake --build --preset gen4 -j "$(nproc)" --target zorform zorreg
examples/run-demo.sh registry build/gen4
echo
examples/run-demo.sh ini build/gen4
