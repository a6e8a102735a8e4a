#!/usr/bin/env bash
# The demo: a form with a TZorRegComp and one control of each kind it keeps, run three times
# through zorform (as designed, changed and saved, restored), then one table of every kept
# value as designed, as saved and as restored, and where it was stored, and two pictures of
# the form: as designed and as restored.
#   examples/run-demo.sh [--show] [registry|ini] [BUILD_DIR] [PICTURE_DIR]
# (defaults: registry, build/gen4, BUILD_DIR/demo). The pictures are KIND-designed.png and
# KIND-restored.png in PICTURE_DIR. With --show the restored form also comes up in a window
# on the display, until it is closed.
# Unless ZOR_REGISTRY / ZOR_WINDOWS_DIR are set, a private registry database and Windows
# folder under a temporary folder are used (and removed at the end).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
usage="usage: $(basename "$0") [--show] [registry|ini] [BUILD_DIR] [PICTURE_DIR]"
show=false
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  --show) show=true; shift ;;
esac
kind=${1:-registry}
build=${2:-$here/../build/gen4}
pictures=${3:-$build/demo}
zorform="$build/tools/zorform/zorform"
case "$kind" in
  registry) form="$here/demo.dfm" ;;
  ini) form="$here/demo-ini.dfm" ;;
  *) echo "run-demo: unknown store '$kind'" >&2; echo "$usage" >&2; exit 2 ;;
esac
[ -x "$zorform" ] || { echo "run-demo: build zorform first ($zorform)" >&2; exit 1; }
if $show && [ -z "${DISPLAY:-}" ]; then echo "run-demo: --show needs a display (DISPLAY is not set)" >&2; exit 2; fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export ZOR_REGISTRY="${ZOR_REGISTRY:-$scratch/registry.db}"
export ZOR_WINDOWS_DIR="${ZOR_WINDOWS_DIR:-$scratch/windows}"
mkdir -p "$ZOR_WINDOWS_DIR" "$scratch/designed/windows" "$pictures"
section=Test
designed_png="$pictures/$kind-designed.png"
restored_png="$pictures/$kind-restored.png"
# NOTE: pictures of an earlier run must not pass for this run's.
rm -f "$designed_png" "$restored_png"

# The component's section as NAME=VALUE lines, as the store holds it.
values() { "$zorform" "$@" call:ZorRegComp1:ReadSectionValues; }

# 1. As designed: the form saved into a store of its own that holds nothing yet, so that
# nothing stored before can show through.
ZOR_REGISTRY="$scratch/designed/registry.db" ZOR_WINDOWS_DIR="$scratch/designed/windows" \
  values "$form" save "snapshot:$designed_png" >"$scratch/designed.txt"

# 2. A run that changes the controls and saves them.
"$zorform" "$form" \
  DemoForm.Left=200 DemoForm.Top=150 DemoForm.Width=640 DemoForm.Height=480 \
  DemoForm.HorzScrollBar.Position=20 \
  RememberMe.Checked=True Colour.ItemIndex=2 SidePanel.Width=100 \
  "Greeting.Caption='Hello again'" Express.Checked=True Volume.Position=80 \
  "UserName.Text='Ada Lovelace'" Copies.Position=3 Due.Date=45300 Due.Time=0.75 \
  Calendar.Date=45310 Notes.VertScrollBar.Position=100 Notes.HorzScrollBar.Position=30 \
  save
values "$form" >"$scratch/saved.txt"

# 3. The next run: the form comes up restored. What it restored is saved once more, into a
# section of its own that is erased again, to be shown beside the rest.
values "$form" ZorRegComp1.Section=DemoRestored save "snapshot:$restored_png" >"$scratch/restored.txt"
"$zorform" "$form" ZorRegComp1.Section=DemoRestored call:ZorRegComp1:EraseSection

if [ "$kind" = registry ]; then
  where="HKEY_CURRENT_USER\\Software\\ZOR\\$section, in the registry database $ZOR_REGISTRY"
else
  where="section [$section] of $ZOR_WINDOWS_DIR/zorregdemo.ini"
fi
echo "=== $(basename "$form"): each value as designed, as saved and as restored, stored under"
echo "    its name in $where"
# One row a value, its columns lined up (padded here: column(1) is not on every system).
awk -F= '
  BEGIN { split("value name|as designed|as saved|as restored", head, "|"); n = 0
          for (c = 0; c < 4; c++) cell[c, 0] = head[c + 1] }
  FNR == 1 { file++ }
  {
    name = $1; value = substr($0, length($1) + 2)
    if (!(name in row)) { row[name] = ++n; cell[0, n] = name }
    cell[file, row[name]] = value
  }
  END {
    for (r = 0; r <= n; r++)
      for (c = 0; c < 3; c++) if (length(cell[c, r]) > width[c]) width[c] = length(cell[c, r])
    for (r = 0; r <= n; r++) {
      for (c = 0; c < 3; c++) printf "%-" (width[c] + 2) "s", cell[c, r]
      print cell[3, r]
    }
  }' "$scratch/designed.txt" "$scratch/saved.txt" "$scratch/restored.txt"
echo "Pictures of the form: as designed $designed_png"
echo "                      as restored $restored_png"

if $show; then
  echo "Showing the restored form on display $DISPLAY; close its window to go on."
  "$zorform" "$form" show
fi
