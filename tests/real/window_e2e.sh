#!/bin/bash
# Runs the presenter demo in a real window on a private Xvfb display, drives it with xdotool
# (keys, a drag, a right click) and compares the window's picture with the headless
# presenter's screenshots of the same input. Also runs the window presenter's own tests there.
# Usage: window_e2e.sh BIN_DIR. Exit 77 (skip) when Xvfb, xdotool or ImageMagick is missing.
set -u
. "$(dirname "$0")/../support/window_session.sh"
BIN=$1
for tool in Xvfb xdotool import convert compare identify; do
  command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid="" demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

start_display 1280x1024x24
export SDL_AUDIODRIVER=dummy
# Xvfb has no GPU: the software renderer, which also keeps the GL drivers (and their leaks
# under the sanitizers) out of the test.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

"$BIN/presenter_window_tests" || fail "window presenter tests"

# The reference: the same input through the headless presenter. Pointer hidden (h), keys in
# text mode, then graphics (g) with a drag and a right click.
SNDVIDEO=headless SNDKEYS="h a b F1 S-F2 Home wait(100) shot($work/text.png) g wait(50)
  move(100,100) wait(50) press(l) wait(50) move(300,250) wait(50) release wait(50)
  move(450,150) wait(50) press(r) wait(50) release wait(50) shot($work/graphics.png) Esc" \
  "$BIN/presenter_demo" || fail "headless run"

# Waits for the demo to end after what (a key, a close), with its status and exit routines.
expect_end() {
  local status=$1 what=$2 rc
  for _ in $(seq 50); do kill -0 $demo_pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $demo_pid 2>/dev/null && fail "$what did not end the demo"
  wait $demo_pid
  rc=$?
  demo_pid=""
  [ $rc -eq "$status" ] || fail "exit status $rc after $what"
  grep -qF "exit routines ran" "$work/err" || fail "exit routines did not run after $what"
}

SNDVIDEO=window "$BIN/presenter_demo" >"$work/out" 2>"$work/err" &
demo_pid=$!
if ! find_window $demo_pid; then
  kill -0 $demo_pid 2>/dev/null && fail "no window"
  fail "the demo ended early"
fi
[ "$(xdotool getwindowname "$win")" = "presenter_demo" ] || fail "window title"
# 2x the 640 x 480 picture on a desktop of 1280 x 1024.
xdotool getwindowgeometry "$win" | grep -q "Geometry: 1280x960" || fail "window size"
xdotool windowfocus --sync "$win" 2>/dev/null
sleep 0.3

step() { xdotool "$@"; sleep 0.15; }
for k in h a b; do step type --window "$win" $k; done
step key --window "$win" F1 shift+F2 Home
sleep 0.3
import -window "$win" "$work/wtext.png" || fail "screenshot"
step type --window "$win" g
# Window pixels are twice the picture's: (200,200) is (100,100) of the 640 x 480 screen.
step mousemove --window "$win" 200 200
step mousedown --window "$win" 1
step mousemove --window "$win" 600 500
step mouseup --window "$win" 1
step mousemove --window "$win" 900 300
step mousedown --window "$win" 3
step mouseup --window "$win" 3
sleep 0.3
import -window "$win" "$work/wgraphics.png" || fail "screenshot"
# Resized to where 2x no longer fits: 1x, centred, redrawn.
xdotool windowsize "$win" 900 700
sleep 0.5
import -window "$win" "$work/wsmall.png" || fail "screenshot"
step key --window "$win" Escape 2>/dev/null  # the window may be gone before the key is up
expect_end 0 "Esc"

# Closing the window as the window manager's close button does ends the program as Ctrl-Break
# does: exit routines run, status 3.
if [ -x "$BIN/window_close_request" ]; then
  SNDVIDEO=window "$BIN/presenter_demo" >"$work/out" 2>"$work/err" &
  demo_pid=$!
  find_window $demo_pid || fail "no window for the close test"
  sleep 0.3
  "$BIN/window_close_request" "$win" || fail "cannot ask the window to close"
  expect_end 3 "closing the window"
fi

differ() { compare -metric AE "$1" "$2" null: 2>&1; }
# Graphics: the whole screen, pixel for pixel.
convert "$work/wgraphics.png" -sample 640x480 "$work/g640.png"
d=$(differ "$work/g640.png" "$work/graphics.png")
[ "$d" = "0" ] || fail "graphics screen differs from the headless one in $d pixels"
[ "$(identify -format %wx%h "$work/wsmall.png")" = "900x700" ] || fail "window not resized"
convert "$work/wsmall.png" -crop 640x480+130+110 +repage "$work/s640.png"
d=$(differ "$work/s640.png" "$work/graphics.png")
[ "$d" = "0" ] || fail "resized window differs from the headless screen in $d pixels"
# Text: 640 x 400 in the middle of the window; the frame, title and key lines (the blinking
# line, the cursor and the mouse line depend on timing and the host pointer).
convert "$work/wtext.png" -crop 1280x800+0+80 +repage -sample 640x400 "$work/t640.png"
for region in 640x32+0+0 640x16+0+80 640x16+0+384; do
  convert "$work/t640.png" -crop $region +repage "$work/a.png"
  convert "$work/text.png" -crop $region +repage "$work/b.png"
  d=$(differ "$work/a.png" "$work/b.png")
  [ "$d" = "0" ] || fail "text screen region $region differs in $d pixels"
done
echo "window end to end: ok"
exit 0
