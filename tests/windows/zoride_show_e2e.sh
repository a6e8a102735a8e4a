#!/usr/bin/env bash
# The component list editor window used by a person through the X server: zoride shows it,
# the person right-clicks the list and adds every component with the popup menu's
# "Add component" > "[All]" from the keyboard, closes the window, and the form written after
# it lists them; in the next session one row is picked and removed with the popup menu, in
# the one after every row is selected with Ctrl+A and removed with Del. Without a display
# the action fails. Runs under an X server of its own.
#   zoride_show_e2e.sh ZORIDE FORM.dfm
set -euo pipefail
if [ -z "${ZOR_E2E_SERVER:-}" ]; then
  for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }; done
  ZOR_E2E_SERVER=1 exec "$(dirname "$0")/../../scripts/with-x.sh" --size 1024x768 "$0" "$@"
fi
zoride=$1 form=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZOR_REGISTRY="$work/registry.db" ZOR_WIDGETSET=qt

fail() { echo "FAIL: $*" >&2; exit 1; }
until_true() {
  for _ in $(seq 250); do "$@" && return 0; sleep 0.02; done
  fail "timed out: $*"
}
found() { wid=$(xdotool search --name '^Keeper$' 2>/dev/null | head -1); [ -n "$wid" ]; }
menu_open() { xdotool search --onlyvisible --class zorws 2>/dev/null | grep -qv "^$wid\$"; }

# show:Keeper on FORM, then what the person does (a function), then write:OUT.
session() {
  "$zoride" "$1" show:Keeper write:"$3" >"$work/out" 2>"$work/err" &
  pid=$!
  until_true found
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  sleep 0.3
  "$2"
  xdotool key --clearmodifiers alt+F4
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "zoride exited $status: $(cat "$work/err")"
}
listed() { tr -s ' \n' ' ' <"$1" | grep -o "Components.Strings = ([^)]*)" || true; }

add_all() {
  xdotool mousemove --window "$wid" 60 60 click 3
  until_true menu_open
  # The accelerator opens "Add component"; its last entry is "[All]".
  xdotool key a
  sleep 0.2
  xdotool key Up Return
}
session "$form" add_all "$work/added.dfm"
[ "$(listed "$work/added.dfm")" = "Components.Strings = ( 'Form1' 'Edit1' 'Check1')" ] ||
  fail "the components are not added: $(cat "$work/added.dfm")"

# The second row picked, then "Remove 'Edit1'" from the popup menu by its accelerator.
remove_one() {
  xdotool mousemove --window "$wid" 30 19 click 1
  sleep 0.2
  xdotool click 3
  until_true menu_open
  xdotool key r
}
session "$work/added.dfm" remove_one "$work/removed.dfm"
[ "$(listed "$work/removed.dfm")" = "Components.Strings = ( 'Form1' 'Check1')" ] ||
  fail "the picked row is not removed: $(cat "$work/removed.dfm")"

remove_all() {
  xdotool mousemove --window "$wid" 30 6 click 1
  sleep 0.2
  xdotool key ctrl+a
  sleep 0.2
  xdotool key Delete
}
session "$work/removed.dfm" remove_all "$work/none.dfm"
[ -z "$(listed "$work/none.dfm")" ] || fail "Ctrl+A and Del left rows: $(cat "$work/none.dfm")"

# Without a display the window cannot open.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zoride" "$form" show:Keeper >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q '^zoride: .*display' "$work/err" || fail "without a display: exit $status: $(cat "$work/err")"
echo "ok"
