#!/usr/bin/env bash
# The installed package, as a user gets it: install into a temporary prefix, build examples/app
# against that prefix alone, run it twice and see the second run restore the first's state;
# build a one-file program through pkg-config; run the installed zoride.
#   scripts/test-install.sh [--gen 3|4] [BUILD_DIR]
# Without BUILD_DIR a fresh build of the generation (default 4) is made first; with it, that
# tree, already built, is installed as it is.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
gen=4
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --gen) gen="$2"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "test-install: unknown option $1" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done

tmp="${ZOR_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$tmp"
scratch="$(mktemp -d "$tmp/test-install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "test-install: $*" >&2; exit 1; }
# Runs a step quietly; its output is shown only when it fails.
quiet() {
  local log="$scratch/step.log"
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}

if [ -z "$build" ]; then
  build="$scratch/build"
  echo "=== building generation $gen"
  quiet cmake -S "$here" -B "$build" -DZOR_VCL_VERSION="$gen" -DZOR_BUILD_TESTS=OFF -DZOR_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  quiet cmake --build "$build" -j "$(nproc)"
fi
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a build folder"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cxx="$(cache CMAKE_CXX_COMPILER)"

prefix="$scratch/prefix"
echo "=== installing into a temporary prefix"
quiet cmake --install "$build" --prefix "$prefix"
pc="$(find "$prefix" -name zorregcomp.pc -print -quit)"
[ -n "$pc" ] || fail "no zorregcomp.pc installed"
libdir="$(dirname "$(dirname "$pc")")"

# The runs use a registry and a Windows folder of their own, never the user's.
export ZOR_REGISTRY="$scratch/registry.db"
export ZOR_WINDOWS_DIR="$scratch/windows"
mkdir -p "$ZOR_WINDOWS_DIR"

echo "=== examples/app against the installed package"
quiet cmake -S "$here/examples/app" -B "$scratch/app" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx"
quiet cmake --build "$scratch/app"
first="$("$scratch/app/zornotes")" || fail "the first run failed"
second="$("$scratch/app/zornotes")" || fail "the second run failed"
printf '%s\n%s\n' "$first" "$second"
saved="$(sed -n 's/^Saved: //p' <<<"$first")"
restored="$(sed -n 's/^Restored: //p' <<<"$second")"
[ -n "$saved" ] && [ "$saved" = "$restored" ] || fail "the second run did not restore what the first saved"
grep -q "Runs=1" <<<"$saved" || fail "the first run did not start from an empty store"

echo "=== a one-file program through pkg-config"
# shellcheck disable=SC2046 # the flags are words
"$cxx" -std=c++20 -o "$scratch/incode" "$here/examples/app/incode.cpp" \
  $(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs zorregcomp) || fail "pkg-config build failed"
out="$(LD_LIBRARY_PATH="$libdir" "$scratch/incode" "$scratch/incode.ini" "hello there")" || fail "incode failed"
echo "$out"
[ "$out" = "Restored: Note='hello there'" ] || fail "incode restored the wrong text"

echo "=== the installed zoride and its design package"
printf 'object Form1: TForm1\nend\n' >"$scratch/empty.dfm"
palette="$("$prefix/bin/zoride" "$scratch/empty.dfm" palette)" || fail "zoride failed"
echo "$palette"
[ "$palette" = "ZOR: TZorRegComp (24x24, 16 colours)" ] || fail "zoride shows the wrong palette"

echo "test-install: passed"
