#!/usr/bin/env bash
# Installs with apt-get those of the named Debian packages that are missing (none: nothing).
#   scripts/apt-ensure.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "$(basename "$0"): installing ${missing[*]}"
$sudo apt-get update -qq
# NOTE: no recommends: they pull in fonts, Mono, Gecko and documentation that nothing here needs.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
