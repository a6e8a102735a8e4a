#!/usr/bin/env bash
# Cross-builds both generations for Windows with mingw-w64 and runs their test suites under
# Wine, in a fresh Wine prefix made for this run and kept warm until it ends; first the .reg
# cross-check between zorreg and Wine's regedit and reg (scripts/reg-crosscheck.sh). Wine
# draws on a private X server (scripts/with-x.sh) that lives as long as the run: each suite
# runs headless, then once more with real windows (ZOR_WIDGETSET=win32; tests that depend on
# being headless carry "Headless" in their names).
#   scripts/test-windows.sh [TARGET...]   only these targets (default: everything, and the
#                                         cross-check)
# ZOR_WIN_PRESETS picks the generations (default "win4 win3"); ZOR_WINDOWS_AREAS reduces the
# tree to the named areas while the rest does not build for Windows (default: the whole tree).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/apt-ensure.sh" g++-mingw-w64-x86-64 wine wine64 googletest cmake make xvfb openbox xdotool x11-utils
# Everything below under the run's own X server, so that Wine's server and every program of
# the run draw on the same one.
if [ -z "${ZOR_WIN_X:-}" ]; then
  ZOR_WIN_X=1 exec "$root/scripts/with-x.sh" --size 1024x768 "$0" "$@"
fi

export ZOR_WINEPREFIX=$root/build/wineprefix
export WINEPREFIX=$ZOR_WINEPREFIX WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES=mscoree,mshtml=
# NOTE: stop the old prefix's server first: a new folder can get the old one's inode, and Wine
# would then hand this run to the old server of a deleted prefix.
if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
mkdir -p "$WINEPREFIX"
# One server for the whole run: each program then starts in milliseconds, not seconds.
wineserver -p
trap 'wineserver -k || true' EXIT
echo "test-windows: making the Wine prefix"
wineboot --init >/dev/null 2>&1
touch "$WINEPREFIX/.zor-ready"

jobs=$(nproc)
if [ $# -eq 0 ]; then
  echo "=== .reg cross-check"
  # The Linux build's zorreg against Wine's own tools; test-all.sh has built it already.
  ./scripts/setup.sh
  cmake --preset gen4 >/dev/null
  cmake --build --preset gen4 -j "$jobs" --target zorreg >/dev/null
  ./scripts/reg-crosscheck.sh build/gen4/tools/zorreg/zorreg
fi

# NOTE: under Wine a program now and then fails to start when the machine is loaded, and the
# window runs depend on the window manager's timing too: a test that fails runs once more, and
# only a second failure counts.
retry=(--repeat until-pass:2)
for preset in ${ZOR_WIN_PRESETS:-win4 win3}; do
  echo "=== $preset"
  cmake --preset "$preset" -DZOR_WINDOWS_AREAS="${ZOR_WINDOWS_AREAS:-}" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$jobs" --target "$@"
    # Test programs that were not asked for are not built; leave their placeholders out.
    ctest --preset "$preset" -j "$jobs" "${retry[@]}" -E '_NOT_BUILT$'
    echo "=== $preset with windows (ZOR_WIDGETSET=win32)"
    ZOR_WIDGETSET=win32 ctest --preset "$preset" -j "$jobs" "${retry[@]}" -E '_NOT_BUILT$|Headless'
  else
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" "${retry[@]}"
    echo "=== $preset with windows (ZOR_WIDGETSET=win32)"
    ZOR_WIDGETSET=win32 ctest --preset "$preset" -j "$jobs" "${retry[@]}" -E Headless
  fi
done
