#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine (only what is missing).
set -euo pipefail
exec "$(dirname "$0")/apt-ensure.sh" g++ cmake make pkg-config libgtest-dev libgmock-dev \
  libsqlite3-dev libbenchmark-dev sqlite3 clang libclang-rt-14-dev \
  qt6-base-dev fonts-dejavu-core xvfb openbox xdotool x11-utils doxygen
