#!/usr/bin/env bash
# Runs the crash test of the runtime (a saving process killed at random moments) for many
# trials: scripts/crash-test.sh [TRIALS] [BUILD_DIR]  (defaults: 1000, build/gen4).
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-1000}
build=${2:-build/gen4}
cmake --build "$build" --target test_zorregco_crash zorregco_crash_saver -j "$(nproc)"
mkdir -p "$build/tests/tmp"
ZOR_TEST_TMP="$PWD/$build/tests/tmp" ZOR_CRASH_TRIALS="$trials" "$build/tests/test_zorregco_crash"
