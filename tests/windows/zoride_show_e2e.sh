#!/usr/bin/env bash
# The component list editor window used by a person through the X server: zoride shows it,
# the person right-clicks the list and adds every component with the popup menu's
# "Add component" > "[All]" from the keyboard, closes the window, and the form written after
# it lists them. Without a display the action fails. Runs under an X server of its own.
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

"$zoride" "$form" show:Keeper write:"$work/out.dfm" >"$work/out" 2>"$work/err" &
pid=$!
until_true found
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool mousemove --window "$wid" 60 60 click 3
until_true menu_open
# The accelerator opens "Add component"; its last entry is "[All]".
xdotool key a
sleep 0.2
xdotool key Up Return
xdotool key --clearmodifiers alt+F4
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "zoride exited $status: $(cat "$work/err")"
tr -s ' \n' ' ' <"$work/out.dfm" | grep -q "Components.Strings = ( 'Form1' 'Edit1' 'Check1')" ||
  fail "the components are not added: $(cat "$work/out.dfm")"

# Without a display the window cannot open.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zoride" "$form" show:Keeper >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q '^zoride: .*display' "$work/err" || fail "without a display: exit $status: $(cat "$work/err")"
echo "ok"
