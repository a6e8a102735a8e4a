#!/usr/bin/env bash
# The demo for one store, then its two pictures: whole PNG files, each the size of the form's
# client area, as designed (480x440 outside) and as restored (640x480 outside).
#   demo_check.sh STORE BUILD_DIR PICTURE_DIR
set -euo pipefail
store=$1 build=$2 pictures=$3
# NOTE: after a snapshot, Qt's worker threads are still there when the program exits, with
# thread-local storage in libraries loaded at run time, and LeakSanitizer's check at exit
# sometimes crashes reading it: the check leaves thread-local storage out, and still runs.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}use_tls=0"
"$(dirname "$0")/../examples/run-demo.sh" "$store" "$build" "$pictures"

fail() { echo "FAIL: $*" >&2; exit 1; }
hex() { od -An -tx1 -j"$2" -N"$3" "$1" | tr -d ' \n'; }
report=pictures:
for picture in designed:480:440 restored:640:480; do
  IFS=: read -r what outer_w outer_h <<<"$picture"
  f="$pictures/$store-$what.png"
  [ -s "$f" ] || fail "$f was not written"
  [ "$(hex "$f" 0 8)" = 89504e470d0a1a0a ] && [ "$(hex "$f" 12 4)" = 49484452 ] || fail "$f is no PNG file"
  [ "$(tail -c 12 "$f" | od -An -tx1 | tr -d ' \n')" = 0000000049454e44ae426082 ] || fail "$f is cut short"
  w=$((16#$(hex "$f" 16 4))) h=$((16#$(hex "$f" 20 4)))
  # The frame takes a few pixels at most off each side, and the title bar off the top.
  for d in "$((outer_w - w))" "$((outer_h - h))"; do
    [ "$d" -ge 0 ] && [ "$d" -le 64 ] || fail "$f is ${w}x$h, not the client area of a ${outer_w}x$outer_h form"
  done
  report+=" $what ${w}x$h"
done
echo "$report"
