#!/usr/bin/env bash
# The demo: a form with a TZorRegComp and one control of each kind it keeps, run three times
# through zorform — as designed, changed and saved, restored — then where the state went.
#   examples/run-demo.sh [registry|ini] [BUILD_DIR]   (defaults: registry, build/gen4)
# Unless ZOR_REGISTRY / ZOR_WINDOWS_DIR are set, a private registry database and Windows
# folder under a temporary folder are used (and removed at the end).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kind=${1:-registry}
build=${2:-$here/../build/gen4}
zorform="$build/tools/zorform/zorform"
zorreg="$build/tools/zorreg/zorreg"
case "$kind" in
  registry) form="$here/demo.dfm" ;;
  ini) form="$here/demo-ini.dfm" ;;
  *) echo "usage: $0 [registry|ini] [BUILD_DIR]" >&2; exit 2 ;;
esac
[ -x "$zorform" ] || { echo "run-demo: build zorform first ($zorform)" >&2; exit 1; }

scratch=""
if [ -z "${ZOR_REGISTRY:-}" ] || [ -z "${ZOR_WINDOWS_DIR:-}" ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  export ZOR_REGISTRY="${ZOR_REGISTRY:-$scratch/registry.db}"
  export ZOR_WINDOWS_DIR="${ZOR_WINDOWS_DIR:-$scratch/windows}"
fi

echo "=== 1. the first run: the form as designed (nothing stored yet)"
"$zorform" "$form" print

echo
echo "=== 2. a run that changes the controls and saves them"
"$zorform" "$form" \
  DemoForm.Left=200 DemoForm.Top=150 DemoForm.Width=640 DemoForm.Height=480 \
  DemoForm.VertScrollBar.Position=40 \
  RememberMe.Checked=True Colour.ItemIndex=2 SidePanel.Width=180 \
  "Greeting.Caption='Hello again'" Express.Checked=True Volume.Position=80 \
  "UserName.Text='Ada Lovelace'" Copies.Position=3 Due.Date=45300 Due.Time=0.75 \
  Calendar.Date=45310 Notes.VertScrollBar.Position=100 Notes.HorzScrollBar.Position=30 \
  save
echo "(saved)"

echo
echo "=== 3. the next run: the form restored"
"$zorform" "$form" print

echo
echo "=== where the state is kept"
if [ "$kind" = registry ]; then
  if [ -x "$zorreg" ]; then
    "$zorreg" query 'HKCU\Software\ZOR\Test'
  else
    "$zorform" "$form" call:ZorRegComp1:ReadSectionValues
  fi
else
  echo "$ZOR_WINDOWS_DIR/zorregdemo.ini:"
  cat "$ZOR_WINDOWS_DIR/zorregdemo.ini"
fi
