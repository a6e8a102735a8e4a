#!/usr/bin/env bash
# Runs a command under a private X server (Xvfb) with a window manager (openbox), DISPLAY set
# to it, and stops exactly those two processes afterwards. The server picks a free display
# number itself (-displayfd), so that several runs at once never meet.
#   scripts/with-x.sh [--size WxH] COMMAND [ARGS...]      exit status: the command's
set -euo pipefail
size=1280x1024
if [ "${1:-}" = "--size" ]; then
  size=$2
  shift 2
fi
if [ $# -eq 0 ] || [ "$1" = "--help" ]; then
  echo "usage: $(basename "$0") [--size WxH] COMMAND [ARGS...]" >&2
  [ $# -eq 0 ] && exit 2 || exit 0
fi
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is not installed (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
x_pid="" wm_pid=""
stop() {
  for pid in $wm_pid $x_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $wm_pid $x_pid; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
x_pid=$!
# The server writes its display number once it accepts connections.
if ! read -r number <"$work/display"; then
  echo "$(basename "$0"): Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi
export DISPLAY=":$number"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it has named itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || { echo "$(basename "$0"): openbox ended: $(cat "$work/openbox.log")" >&2; exit 1; }
  sleep 0.02
done
set +e
"$@"
status=$?
set -e
exit $status
