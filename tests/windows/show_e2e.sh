#!/usr/bin/env bash
# A person's session through the X server: zorform shows a form, the window is moved and
# resized, typed into and ticked, a list view item picked and a grid column widened by its
# border, then closed; the next run restores all of it, in the store
# and in a window at the same place and size. Then a form restored off every screen comes up
# on the screen. Last, a form kept by TZorRegCompWS is maximized by the user and comes back
# maximized, and restored by the user it goes back to the bounds it had before. Runs itself under an X server of its own (scripts/with-x.sh): no other
# program's windows may take the keyboard from it.
#   show_e2e.sh ZORFORM ZORREG FORM.dfm MAXIMIZED.dfm
set -euo pipefail
if [ -z "${ZOR_E2E_SERVER:-}" ]; then
  for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }; done
  ZOR_E2E_SERVER=1 exec "$(dirname "$0")/../../scripts/with-x.sh" --size 1024x768 "$0" "$@"
fi
zorform=$1 zorreg=$2 form=$3 maximized=$4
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
# NOTE: a program that showed item views (the list view, the grid) may still have Qt's
# painting threads ending when it exits, and LeakSanitizer's check at exit then sometimes
# crashes: the runs of this form are not checked for leaks (the others are, and the views'
# own tests are).
unchecked="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
ASAN_OPTIONS=$unchecked "$zorform" "$form" show save >"$work/out" 2>"$work/err" &
pid=$!
until_true found
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool windowmove --sync "$wid" 160 120
xdotool windowsize --sync "$wid" 520 380
moved=$(geometry)
xdotool mousemove --window "$wid" 100 18 click 1 key ctrl+a type 'typed by a person'
xdotool mousemove --window "$wid" 20 48 click 1
xdotool mousemove --window "$wid" 60 120 click 1 key ctrl+End Return type 'second line'
xdotool mousemove --window "$wid" 40 219 click 1
# The border between the grid's first two scrolling columns, in its heading row, dragged 40 px.
xdotool mousemove --window "$wid" 320 190 mousedown 1 sleep 0.1 mousemove --window "$wid" 340 190 sleep 0.1 \
  mousemove --window "$wid" 360 190 sleep 0.1 mouseup 1
finish

# ---- the store holds it
"$zorreg" query 'HKCU\Software\ZOR\WindowsTest' /s >"$work/store" 2>&1 || fail "zorreg: $(cat "$work/store")"
for expected in 'typed by a person' 'second line' 'Picks.Selected.*0,1,0'; do
  grep -q "$expected" "$work/store" || fail "the store lacks '$expected': $(cat "$work/store")"
done
widths=$(sed -n 's/.*Table\.Widths.*REG_SZ *//p' "$work/store" | tr -d '\r')
case "$widths" in 50,50,50 | "") fail "the dragged column width is not stored: $(cat "$work/store")" ;; esac

# ---- the second run: the window comes back where it was, restored
ASAN_OPTIONS=$unchecked "$zorform" "$form" show save print >"$work/out" 2>"$work/err" &
pid=$!
until_true found
until_true is_geometry "$moved"
finish
# Saved again untouched: what the windows showed was what had been restored.
"$zorreg" query 'HKCU\Software\ZOR\WindowsTest' /s >"$work/again" 2>&1 || fail "zorreg: $(cat "$work/again")"
grep -q 'Picks.Selected.*0,1,0' "$work/again" || fail "the list view pick is not restored: $(cat "$work/again")"
tr -s ' \n' ' ' <"$work/out" | grep -q "ColWidths = ( $(echo "$widths" | tr ',' ' '))" ||
  fail "the column width is not restored: $(cat "$work/out")"
grep -q "Text = 'typed by a person'" "$work/out" || fail "the edit is not restored: $(cat "$work/out")"
grep -q "Checked = True" "$work/out" || fail "the check box is not restored: $(cat "$work/out")"
grep -q "'second line'" "$work/out" || fail "the memo is not restored: $(cat "$work/out")"

# ---- bounds beyond the screen: the window comes up on it, no larger than it
ASAN_OPTIONS=$unchecked "$zorform" "$form" NotesForm.Left=3000 NotesForm.Top=2500 NotesForm.Width=1500 NotesForm.Height=300 show print \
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

# ---- the window state: maximized by a double click on the title bar, saved, and back
# maximized in the next run
title='Window state under test'
# The window's place and size are the same twice, a moment apart.
settled() {
  local before
  before=$(geometry)
  sleep 0.2
  [ "$(geometry)" = "$before" ]
}
is_maximized() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
# Where the window manager's title bar is: between the frame's top and the window's.
title_bar() {
  local frame fy cy cx
  frame=$(xwininfo -id "$wid" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  fy=$(xwininfo -id "$frame" | sed -n 's/.*Absolute upper-left Y: *//p')
  cy=$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *//p')
  cx=$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *//p')
  echo "$((cx + 100)) $(((fy + cy) / 2))"
}
# Double-clicks the title bar until the window is (is not) maximized: a click may go to the
# window manager's activating the window instead.
toggle_maximized() {
  local want=$1
  for _ in 1 2 3; do
    until_true settled
    # shellcheck disable=SC2046
    xdotool mousemove $(title_bar) click --repeat 2 --delay 80 1
    for _ in $(seq 100); do
      if is_maximized; then [ "$want" = maximized ] && return 0; else [ "$want" = normal ] && return 0; fi
      sleep 0.02
    done
  done
  fail "the window is not $want after double clicks on its title bar"
}
"$zorform" "$maximized" show save >"$work/out" 2>"$work/err" &
pid=$!
until_true found
until_true settled
xdotool windowmove --sync "$wid" 200 150
xdotool windowsize --sync "$wid" 450 320
until_true settled
normal=$(geometry)
toggle_maximized maximized
finish
"$zorreg" query 'HKCU\Software\ZOR\WindowStateTest' /s >"$work/store" 2>&1 || fail "zorreg: $(cat "$work/store")"
grep -q 'WideForm.WindowState *REG_SZ *2' "$work/store" || fail "the maximized state is not stored: $(cat "$work/store")"
# The bounds kept are the moved ones (the window's outer ones), not the maximized ones.
grep -Eq 'WideForm.Left +REG_SZ +19[0-9]' "$work/store" && grep -Eq 'WideForm.Width +REG_SZ +45[0-9]' "$work/store" ||
  fail "the normal bounds are not stored: $(cat "$work/store")"
"$zorform" "$maximized" show >"$work/out" 2>"$work/err" &
pid=$!
until_true found
until_true is_maximized
toggle_maximized normal
until_true is_geometry "$normal"
finish
echo "ok"
