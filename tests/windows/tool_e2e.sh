#!/usr/bin/env bash
# zorform's window actions where there is no display: show fails plainly, snapshot renders.
#   tool_e2e.sh ZORFORM FORM.dfm
set -euo pipefail
zorform=$1 form=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM ZOR_WIDGETSET

status=0
"$zorform" "$form" show 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "show without a display exited $status"
grep -q '^zorform: .*no display' "$work/err" || fail "show without a display says: $(cat "$work/err")"

"$zorform" "$form" Note.Text=snapped "snapshot:$work/form.png" 2>"$work/err" || fail "snapshot: $(cat "$work/err")"
[ "$(head -c 8 "$work/form.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"

status=0
"$zorform" "$form" "snapshot:$work/missing/form.png" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "missing/form.png" "$work/err" || fail "an unwritable snapshot says: $(cat "$work/err")"
echo ok
