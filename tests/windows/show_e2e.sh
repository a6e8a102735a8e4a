#!/usr/bin/env bash
# A person's session through the X server: zorform shows a form, the window is moved and
# resized, typed into and ticked, then closed; the next run restores all of it, in the store
# and in a window at the same place and size. Then a form restored off every screen comes up
# on the screen. Runs itself under an X server of its own (scripts/with-x.sh): no other
# program's windows may take the keyboard from it.
#   show_e2e.sh ZORFORM ZORREG FORM.dfm
set -euo pipefail
if [ -z "${ZOR_E2E_SERVER:-}" ]; then
  for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }; done
  ZOR_E2E_SERVER=1 exec "$(dirname "$0")/../../scripts/with-x.sh" --size 1024x768 "$0" "$@"
fi
zorform=$1 zorreg=$2 form=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZOR_REGISTRY="$work/registry.db" ZOR_WIDGETSET=qt
title='Notes under test'

fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits (polling briefly, at most about 5 s) until COMMAND succeeds.
until_true() {
  for _ in $(seq 250); do "$@" && return 0; sleep 0.02; done
  fail "timed out: $*"
}
window() { xdotool search --name "^$title\$" 2>/dev/null | head -1; }
found() { wid=$(window); [ -n "$wid" ]; }
geometry() { xdotool getwindowgeometry "$wid" | tr -s ' ' | grep -E 'Position|Geometry' | cut -d' ' -f3 | tr '\n' ' '; }
is_geometry() { [ "$(geometry)" = "$1" ]; }
closed() { ! kill -0 "$pid" 2>/dev/null; }
finish() {
  xdotool key --clearmodifiers alt+F4
  until_true closed
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "zorform exited $status: $(cat "$work/err")"
}

# ---- the first run: what the person does
"$zorform" "$form" show save >"$work/out" 2>"$work/err" &
pid=$!
until_true found
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool windowmove --sync "$wid" 160 120
xdotool windowsize --sync "$wid" 520 380
moved=$(geometry)
xdotool mousemove --window "$wid" 100 18 click 1 key ctrl+a type 'typed by a person'
xdotool mousemove --window "$wid" 20 48 click 1
xdotool mousemove --window "$wid" 60 120 click 1 key ctrl+End Return type 'second line'
finish

# ---- the store holds it
"$zorreg" query 'HKCU\Software\ZOR\WindowsTest' /s >"$work/store" 2>&1 || fail "zorreg: $(cat "$work/store")"
for expected in 'typed by a person' 'second line'; do
  grep -q "$expected" "$work/store" || fail "the store lacks '$expected': $(cat "$work/store")"
done

# ---- the second run: the window comes back where it was, restored
"$zorform" "$form" show print >"$work/out" 2>"$work/err" &
pid=$!
until_true found
until_true is_geometry "$moved"
finish
grep -q "Text = 'typed by a person'" "$work/out" || fail "the edit is not restored: $(cat "$work/out")"
grep -q "Checked = True" "$work/out" || fail "the check box is not restored: $(cat "$work/out")"
grep -q "'second line'" "$work/out" || fail "the memo is not restored: $(cat "$work/out")"

# ---- bounds beyond the screen: the window comes up on it, no larger than it
"$zorform" "$form" NotesForm.Left=3000 NotesForm.Top=2500 NotesForm.Width=1500 NotesForm.Height=300 show print \
  >"$work/out" 2>"$work/err" &
pid=$!
until_true found
shown() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 768 ]
}
until_true shown
finish
# The form's own bounds (the window's outer ones) lie on the screen.
bound() { sed -n "s/^  $1 = //p" "$work/out"; }
left=$(bound Left) top=$(bound Top) width=$(bound Width) height=$(bound Height)
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le 1024 ] && [ $((top + height)) -le 768 ] &&
  [ "$width" -eq 1024 ] || fail "the rescued window is not on the screen: $left,$top ${width}x$height"
echo "ok"
