#!/bin/bash
# Runs tracepen in a real window on a private Xvfb display and types commands with xdotool:
# default directory, first file, two plot modes, help and a key, exit. Skips (77) when Xvfb,
# xdotool or the window presenter is not available.
set -u
BIN=$1
FIXTURE=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77

work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null; [ -n "${tp_pid:-}" ] && kill $tp_pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/data"
"$FIXTURE" "$work/data/a.dat" 4 50 || exit 1

# Xvfb picks a free display itself and tells its number, so parallel tests never share one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
# In sanitizer builds the X and GL libraries the window loads (and unload again) leave leaks
# that cannot be attributed; leak checking stays on for the headless runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

SNDVIDEO=window DATADIR="$work/data/" FONTS=/usr/share/wine/fonts "$BIN/tracepen" \
  >"$work/out" 2>"$work/err" &
tp_pid=$!
win=""
for _ in $(seq 100); do
  if ! kill -0 $tp_pid 2>/dev/null; then
    wait $tp_pid; rc=$?
    echo "tracepen ended early with status $rc:"; cat "$work/err"
    # The window presenter not being able to start is a skip, anything else a failure.
    [ $rc -eq 1 ] && ! grep -q "TRACEPEN ERROR" "$work/out" && exit 77
    exit 1
  fi
  win=$(xdotool search --pid $tp_pid 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window"; exit 1; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"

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

for _ in $(seq 100); do kill -0 $tp_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $tp_pid 2>/dev/null; then echo "tracepen did not end"; exit 1; fi
wait $tp_pid; rc=$?
tp_pid=""
[ $rc -eq 2 ] || { echo "exit status $rc"; cat "$work/out" "$work/err"; exit 1; }
# The polar plot's green traces were on the screen.
if [ -f "$work/screen.png" ]; then
  green=$(convert "$work/screen.png" -fill black +opaque "rgb(0,170,0)" -fill white \
    -opaque "rgb(0,170,0)" -format "%[fx:int(mean*w*h)]" info: 2>/dev/null || echo 0)
  [ "${green:-0}" -gt 200 ] || { echo "no trace pixels on the screen ($green)"; exit 1; }
fi
exit 0
