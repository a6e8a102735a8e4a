#!/usr/bin/env bash
# The demo: a form with a TZorRegComp and one control of each kind it keeps, run three times
# through zorform (as designed, changed and saved, restored), then one table of every kept
# value as designed, as saved and as restored, and where it was stored.
#   examples/run-demo.sh [registry|ini] [BUILD_DIR]   (defaults: registry, build/gen4)
# Unless ZOR_REGISTRY / ZOR_WINDOWS_DIR are set, a private registry database and Windows
# folder under a temporary folder are used (and removed at the end).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kind=${1:-registry}
build=${2:-$here/../build/gen4}
zorform="$build/tools/zorform/zorform"
case "$kind" in
  registry) form="$here/demo.dfm" ;;
  ini) form="$here/demo-ini.dfm" ;;
  *) echo "usage: $0 [registry|ini] [BUILD_DIR]" >&2; exit 2 ;;
esac
[ -x "$zorform" ] || { echo "run-demo: build zorform first ($zorform)" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export ZOR_REGISTRY="${ZOR_REGISTRY:-$scratch/registry.db}"
export ZOR_WINDOWS_DIR="${ZOR_WINDOWS_DIR:-$scratch/windows}"
mkdir -p "$ZOR_WINDOWS_DIR" "$scratch/designed/windows"
section=Test

# The component's section as NAME=VALUE lines, as the store holds it.
values() { "$zorform" "$@" call:ZorRegComp1:ReadSectionValues; }

# 1. As designed: the form saved into a store of its own that holds nothing yet, so that
# nothing stored before can show through.
ZOR_REGISTRY="$scratch/designed/registry.db" ZOR_WINDOWS_DIR="$scratch/designed/windows" \
  values "$form" save >"$scratch/designed.txt"

# 2. A run that changes the controls and saves them.
"$zorform" "$form" \
  DemoForm.Left=200 DemoForm.Top=150 DemoForm.Width=640 DemoForm.Height=480 \
  DemoForm.VertScrollBar.Position=40 \
  RememberMe.Checked=True Colour.ItemIndex=2 SidePanel.Width=180 \
  "Greeting.Caption='Hello again'" Express.Checked=True Volume.Position=80 \
  "UserName.Text='Ada Lovelace'" Copies.Position=3 Due.Date=45300 Due.Time=0.75 \
  Calendar.Date=45310 Notes.VertScrollBar.Position=100 Notes.HorzScrollBar.Position=30 \
  save
values "$form" >"$scratch/saved.txt"

# 3. The next run: the form comes up restored. What it restored is saved once more, into a
# section of its own that is erased again, to be shown beside the rest.
values "$form" ZorRegComp1.Section=DemoRestored save >"$scratch/restored.txt"
"$zorform" "$form" ZorRegComp1.Section=DemoRestored call:ZorRegComp1:EraseSection

if [ "$kind" = registry ]; then
  where="HKEY_CURRENT_USER\\Software\\ZOR\\$section, in the registry database $ZOR_REGISTRY"
else
  where="section [$section] of $ZOR_WINDOWS_DIR/zorregdemo.ini"
fi
echo "=== $(basename "$form"): each value as designed, as saved and as restored, stored under"
echo "    its name in $where"
awk -F= '
  FNR == 1 { file++ }
  {
    name = $1; value = substr($0, length($1) + 2)
    if (!(name in seen)) { seen[name] = 1; order[++n] = name }
    cell[file, name] = value
  }
  END {
    printf "%s\t%s\t%s\t%s\n", "value name", "as designed", "as saved", "as restored"
    for (i = 1; i <= n; i++) {
      k = order[i]
      printf "%s\t%s\t%s\t%s\n", k, cell[1, k], cell[2, k], cell[3, k]
    }
  }' "$scratch/designed.txt" "$scratch/saved.txt" "$scratch/restored.txt" | column -t -s $'\t'
