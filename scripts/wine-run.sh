#!/usr/bin/env bash
# Runs one Windows program of the cross build under Wine: wine-run.sh PROGRAM.exe [ARGS...].
# The Wine prefix is $ZOR_WINEPREFIX (default build/wineprefix), made on first use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${ZOR_WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=${ZOR_WINEDEBUG:--all}
# No Mono or Gecko installers: no test needs them, and they would ask.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

# NOTE: a marker of our own, not system.reg: a persistent server writes the registry files
# only when it stops. Parallel test runs may race to make the prefix; one makes it.
ready=$WINEPREFIX/.zor-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$ready" ]; then
    wineboot --init >/dev/null 2>&1
    touch "$ready"
  fi
  flock -u 9
  exec 9>&-
fi

# The tests' scratch folder arrives as a host path; the program needs it as a Windows path.
if [ -n "${ZOR_TEST_TMP:-}" ] && [ "${ZOR_TEST_TMP#/}" != "$ZOR_TEST_TMP" ]; then
  mkdir -p "$ZOR_TEST_TMP"
  ZOR_TEST_TMP="Z:${ZOR_TEST_TMP//\//\\}"
  export ZOR_TEST_TMP
fi

# NOTE: the program's C runtime writes CRLF; test discovery parses names line by line and a
# stray CR would become part of each name.
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    set +e
    wine "$@" | tr -d '\r'
    exit "${PIPESTATUS[0]}"
  fi
done
exec wine "$@"
