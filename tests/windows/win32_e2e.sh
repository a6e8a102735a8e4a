#!/usr/bin/env bash
# A person's session with the Windows build under Wine, through the X server that Wine draws
# its windows on: zorform shows a form, the window is moved and resized, typed into and
# ticked, a list view item picked, a grid column widened, an up-down stepped, then closed; the
# next run restores all of it from Wine's registry, in the store and in a window at the same
# place and size; the same again with an INI file through the profile API. Then a form
# restored off every screen comes up on the screen. Uses the X server that Wine's server draws
# on (scripts/test-windows.sh runs the whole suite under one, and this test alone: no other
# program's windows may take the keyboard from it), else starts one of its own
# (scripts/with-x.sh).
#   win32_e2e.sh ZORFORM.exe ZORREG.exe FORM.dfm
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }; done
  exec "$here/../../scripts/with-x.sh" --size 1024x768 "$0" "$@"
fi
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
zorform=$1 zorreg=$2 form=$3
# A run of chosen test programs (scripts/test-windows.sh TARGET...) may not have built these.
[ -f "$zorform" ] && [ -f "$zorreg" ] || { echo "zorform or zorreg is not built: skipped"; exit 77; }
run() { "$here/../../scripts/wine-run.sh" "$@"; }
work=$(mktemp -d)
# The registry of this run: a key of its own that stands in for the whole hive.
hive="Software\\ZorTest\\Win32E2E-$$"
export ZOR_REGISTRY=$hive
cleanup() {
  run reg delete "HKCU\\$hive" /f >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
title='Notes under test'
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits (polling briefly, at most about 10 s, or $limit seconds) until COMMAND succeeds.
until_true() {
  local deadline=$((SECONDS + ${limit:-10}))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out: $*"
    sleep 0.02
  done
}
window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1; }
found() { wid=$(window); [ -n "$wid" ]; }
geometry() { xdotool getwindowgeometry "$wid" | tr -s ' ' | grep -E 'Position|Geometry' | cut -d' ' -f3 | tr '\n' ' '; }
is_geometry() { [ "$(geometry)" = "$1" ]; }
closed() { ! kill -0 "$pid" 2>/dev/null; }
finish() {
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  until_true closed
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "zorform exited $status: $(cat "$work/err")"
}

# ---- the first run: what the person does
run "$zorform" "$form" show save >"$work/out" 2>"$work/err" &
pid=$!
# The first program of the run starts Wine's side of it too: on a loaded machine that takes a while.
limit=60 until_true found
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool windowmove --sync "$wid" 160 120
xdotool windowsize --sync "$wid" 520 380
sleep 0.2
moved=$(geometry)
xdotool mousemove --window "$wid" 100 18 click 1 key ctrl+a type 'typed by a person'
xdotool mousemove --window "$wid" 20 48 click 1
xdotool mousemove --window "$wid" 60 120 click 1 key ctrl+End Return type 'second line'
# The list view's first row, then the next one by the keyboard.
xdotool mousemove --window "$wid" 40 205 click 1 key Down
# The grid (at 220,180, a frame of 2 px, columns of 50 px and a line of 1 px after each): the
# border between its first two scrolling columns, in its heading row, dragged 40 px.
grid_drag() {
  local from=$1 to=$2 y=192
  xdotool mousemove --window "$wid" "$from" $y mousedown 1 sleep 0.1 mousemove --window "$wid" $(((from + to) / 2)) $y \
    sleep 0.1 mousemove --window "$wid" "$to" $y sleep 0.1 mouseup 1
}
grid_drag 323 363
# The up-down's upper arrow, twice (apart: two clicks, not a double click).
xdotool mousemove --window "$wid" 340 14 click 1 sleep 0.6 click 1
sleep 0.2
finish

# ---- Wine's registry holds it
run "$zorreg" query 'HKCU\Software\ZOR\WindowsTest' /s >"$work/store" 2>&1 || fail "zorreg: $(cat "$work/store")"
for expected in 'typed by a person' 'second line' 'Pinned.*1' 'Picks.Selected.*0,1,0' 'Table.Widths.*50,90,50' 'Steps.* 2'; do
  grep -q "$expected" "$work/store" || fail "the store lacks '$expected': $(cat "$work/store")"
done

# ---- the second run: the window comes back where it was, restored
run "$zorform" "$form" show save print >"$work/out" 2>"$work/err" &
pid=$!
until_true found
until_true is_geometry "$moved"
# The restored border is where the window shows it: dragged from there, it widens the column again.
grid_drag 363 373
sleep 0.2
finish
# Saved again: the list view, untouched, showed what had been restored; the grid's border was
# taken where the restored width had put it.
run "$zorreg" query 'HKCU\Software\ZOR\WindowsTest' /s >"$work/again" 2>&1 || fail "zorreg: $(cat "$work/again")"
grep -q 'Picks.Selected.*0,1,0' "$work/again" || fail "the list view pick is not restored: $(cat "$work/again")"
grep -q 'Table.Widths.*50,100,50' "$work/again" || fail "the grid's column width is not restored in the window: $(cat "$work/again")"
tr -d '\r' <"$work/out" >"$work/printed"
grep -q "Text = 'typed by a person'" "$work/printed" || fail "the edit is not restored: $(cat "$work/printed")"
grep -q "Checked = True" "$work/printed" || fail "the check box is not restored: $(cat "$work/printed")"
grep -q "'second line'" "$work/printed" || fail "the memo is not restored: $(cat "$work/printed")"
tr -s ' \n' ' ' <"$work/printed" | grep -q "ColWidths = ( 50 100 50)" || fail "the grid's widths are not the window's: $(cat "$work/printed")"
grep -q "Position = 2" "$work/printed" || fail "the up-down is not restored: $(cat "$work/printed")"

# ---- bounds beyond the screen: the window comes up on it, no larger than it
run "$zorform" "$form" NotesForm.Left=3000 NotesForm.Top=2500 NotesForm.Width=1500 NotesForm.Height=300 show print \
  >"$work/out" 2>"$work/err" &
pid=$!
until_true found
finish
tr -d '\r' <"$work/out" >"$work/printed"
bound() { sed -n "s/^  $1 = //p" "$work/printed"; }
left=$(bound Left) top=$(bound Top) width=$(bound Width) height=$(bound Height)
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le "$screen_w" ] && [ $((top + height)) -le "$screen_h" ] &&
  [ "$width" -eq "$screen_w" ] || fail "the rescued window is not on the screen: $left,$top ${width}x$height"

# ---- the same through the profile API: the form keeps its state in an INI file
ini="$work/notes.ini"
INI='Z:'"${ini//\//\\}" awk '/^    RegName = /{print "    RegType = rtIniFile"; print "    Filename = \047" ENVIRON["INI"] "\047"; next} {print}' \
  "$form" >"$work/notes-ini.dfm"
run "$zorform" "$work/notes-ini.dfm" show save >"$work/out" 2>"$work/err" &
pid=$!
until_true found
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool windowmove --sync "$wid" 200 140
sleep 0.2
moved=$(geometry)
xdotool mousemove --window "$wid" 100 18 click 1 key ctrl+a type 'kept in a file'
xdotool mousemove --window "$wid" 20 48 click 1
sleep 0.2
finish
[ -f "$ini" ] || fail "no INI file written: $(cat "$work/err")"
for expected in 'Note=kept in a file' 'Pinned=1'; do
  tr -d '\r' <"$ini" | grep -q "$expected" || fail "the INI file lacks '$expected': $(cat "$ini")"
done
run "$zorform" "$work/notes-ini.dfm" show print >"$work/out" 2>"$work/err" &
pid=$!
until_true found
until_true is_geometry "$moved"
finish
tr -d '\r' <"$work/out" >"$work/printed"
grep -q "Text = 'kept in a file'" "$work/printed" || fail "the edit is not restored from the INI file: $(cat "$work/printed")"
grep -q "Checked = True" "$work/printed" || fail "the check box is not restored from the INI file: $(cat "$work/printed")"

# ---- a snapshot of the restored form is a PNG of its client area
run "$zorform" "$form" 'snapshot:Z:'"${work//\//\\}"'\form.png' >"$work/out" 2>"$work/err" || fail "snapshot: $(cat "$work/err")"
head -c 8 "$work/form.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "no PNG written"
[ -n "${ZOR_E2E_VERBOSE:-}" ] && cat "$work/store" "$work/printed"
echo "ok"
