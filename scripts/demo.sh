#!/usr/bin/env bash
# The main job: builds generation 4 quietly and runs the persistence demo (registry, then INI
# file), each as one table of the kept values and two pictures of the form, as designed and
# as restored.
#   scripts/demo.sh [--show]    (--show: also show each restored form on the display)
set -euo pipefail
cd "$(dirname "$0")/.."
show=()
case "${1:-}" in
  "") ;;
  --show)
    [ -n "${DISPLAY:-}" ] || { echo "demo: --show needs a display (DISPLAY is not set)" >&2; exit 2; }
    show=(--show) ;;
  -h | --help) echo "usage: scripts/demo.sh [--show]"; exit 0 ;;
  *) echo "demo: unknown option '$1'" >&2; echo "usage: scripts/demo.sh [--show]" >&2; exit 2 ;;
esac
./scripts/setup.sh
log=build/demo-build.log
pictures=build/demo
mkdir -p build
echo "Building generation 4 (the build's log is in $log) ..."
if ! { cmake --preset gen4 && cmake --build --preset gen4 -j "${ZOR_JOBS:-$(nproc)}" --target zorform; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "demo: the build failed; the whole log is in $log" >&2
  exit 1
fi
for store in registry ini; do
  echo
  examples/run-demo.sh "${show[@]}" "$store" build/gen4 "$pictures"
done
echo
echo "The pictures are in $pictures/ (registry-designed.png, registry-restored.png,"
echo "ini-designed.png, ini-restored.png); open them with any image viewer."
