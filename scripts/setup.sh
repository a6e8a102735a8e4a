#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine (only what is missing).
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libsqlite3-dev libbenchmark-dev sqlite3
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
