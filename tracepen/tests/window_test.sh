#!/bin/bash
# Runs tracepen in a real window on a private Xvfb display and types commands with xdotool:
# default directory, first file, two plot modes, help and a key, exit. Skips (77) when Xvfb,
# xdotool or the window presenter is not available.
set -u
. "$(dirname "$0")/../../tests/support/window_session.sh"
BIN=$1
FIXTURE=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77

work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null; [ -n "${tp_pid:-}" ] && kill $tp_pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/data"
"$FIXTURE" "$work/data/a.dat" 4 50 || exit 1

start_xvfb

SNDVIDEO=window DATADIR="$work/data/" FONTS=/usr/share/wine/fonts "$BIN/tracepen" \
  >"$work/out" 2>"$work/err" &
tp_pid=$!
wait_for_window $tp_pid tracepen "TRACEPEN ERROR"

keys() { sleep 0.5; xdotool "$@"; }
keys key --window "$win" Return       # data directory: the default
keys key --window "$win" Return       # the first file
keys type --window "$win" "mo xy"
keys key --window "$win" Return
keys type --window "$win" "help"
keys key --window "$win" Return
keys key --window "$win" space
keys type --window "$win" "mo pb"
keys key --window "$win" Return
sleep 0.5
import -window root "$work/screen.png" 2>/dev/null
keys type --window "$win" "ex"
keys key --window "$win" Return

expect_end $tp_pid tracepen 2
tp_pid=""
# The polar plot's green traces were on the screen.
if [ -f "$work/screen.png" ]; then
  green=$(convert "$work/screen.png" -fill black +opaque "rgb(0,170,0)" -fill white \
    -opaque "rgb(0,170,0)" -format "%[fx:int(mean*w*h)]" info: 2>/dev/null || echo 0)
  [ "${green:-0}" -gt 200 ] || { echo "no trace pixels on the screen ($green)"; exit 1; }
fi
exit 0
