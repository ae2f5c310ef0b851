#!/bin/bash
# Runs the presenter demo and tracepen in xterm as a VT340 (sixel graphics) on a private Xvfb
# display, the programs started without DISPLAY as over ssh: the picture inside xterm's window
# equals the headless screenshot of the same input scaled by the whole factor, keys and mouse
# clicks (in pixels) reach the program, the terminal is clean after the end, a signal and on a
# terminal without an alternate screen included; a terminal too small for the picture refuses
# graphics with a message. Then in tmux, which has no sixel: text mode and tracepen's old fatal
# report, promptly; and with SNDSIXEL=1 mouse reports in cells and Esc.
# Usage: sixel_e2e.sh BIN_DIR. Exit 77 (skip) when a tool is missing.
set -u
. "$(dirname "$0")/../support/window_session.sh"
. "$(dirname "$0")/../support/terminal_session.sh"
BIN=$(cd "$1" && pwd)
for tool in Xvfb xterm xdotool import convert compare tmux; do
  command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid="" xterm_pid=""
sock="sixel-e2e-$$"
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -n "${SIXEL_E2E_KEEP:-}" ] && cp "$work"/*.png "$SIXEL_E2E_KEEP"/
  for f in err out; do [ -s "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }; done
  exit 1
}

screen=1600x1200x24
start_display "$screen"

mkdir -p "$work/samples" "$work/data"
"$BIN/sndsynth" "$work/samples" >/dev/null || fail "sndsynth"
# One sounding, so that the first file of the picker is a sounding.
cp "$work/samples/95123001.SND" "$work/data/" || fail "no sample sounding"
FONTS=/usr/share/wine/fonts

# A background no palette colour has, so the picture's edges are found by trimming it away.
BG='#010203'

# Starts xterm (COLSxROWS) running a command without DISPLAY; the shell after it records the
# exit status and the terminal modes, then keeps the window open.
start_xterm() {
  local geometry=$1
  shift
  # A loaded machine now and then loses an xterm as it starts: up to three tries.
  local try
  for try in 1 2 3; do
    rm -f "$work/rc" "$work/stty" "$work/err" "$work/out"
    xterm -ti vt340 -bg "$BG" -fg '#c0c0c0' -cr '#c0c0c0' -xrm 'XTerm*maxGraphicSize: 2000x2000' \
      -geometry "$geometry" -e sh -c "cd '$work'; $(recorded env -u DISPLAY -u SNDVIDEO "$*")" \
      2>"$work/xterm.err" &
    xterm_pid=$!
    find_window $xterm_pid && break
    stop_xterm
    # A display that no longer answers is started again (on another number).
    if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
      kill "$xvfb_pid" 2>/dev/null
      start_display "$screen"
    fi
    [ "$try" = 3 ] && { cat "$work/xterm.err"; fail "no xterm window"; }
  done
  xdotool windowfocus --sync "$win" 2>/dev/null
  # Keys go out once the program shows its first screen (more than the cursor's cell): typed
  # before it has set the terminal up, they would reach the shell's line discipline instead.
  local lit=0
  for _ in $(seq 75); do
    import -window "$win" "$work/start.png" 2>/dev/null &&
      lit=$(convert "$work/start.png" -fill white +opaque "$BG" -fill black -opaque "$BG" \
        -format '%[fx:int(mean*w*h)]' info:)
    [ "${lit:-0}" -gt 400 ] && break
    sleep 0.2
  done
  # Focused again: on a loaded machine the first request can come before the window is viewable.
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
}
stop_xterm() {
  kill "$xterm_pid" 2>/dev/null
  wait "$xterm_pid" 2>/dev/null
  xterm_pid=""
}
shot() { import -window "$win" "$work/$1" || fail "screenshot"; }
key() { xdotool key "$@"; sleep 0.2; }
typed() { xdotool type --delay 30 "$@"; sleep 0.2; }
# The picture's box in a screenshot, and its scale; false when there is none.
find_picture() {
  local box
  box=$(convert "$work/$1" -bordercolor "$BG" -border 1 -trim -format '%w %h %X %Y' info:)
  read -r pw ph px py <<<"$box"
  px=$((px - 1)) py=$((py - 1))
  scale=$((pw / 640))
  [ "$scale" -ge 1 ] && [ "$pw" = $((640 * scale)) ] && [ "$ph" = $((480 * scale)) ]
}
# Screenshots the window until the picture in it equals a headless screenshot (a few seconds
# at most, as the terminal may still be drawing); the terminal has colours in percent, so each
# part may be off by one step of 255/100.
same_picture() {
  local name=$1 ref=$2 what=$3 d="no picture"
  for _ in $(seq 75); do  # up to 15 s: a sanitizer build under load draws slowly
    shot "$name"
    if find_picture "$name"; then
      convert "$work/$name" -crop "${pw}x${ph}+${px}+${py}" +repage -sample 640x480 "$work/cut.png"
      d=$(compare -metric AE -fuzz 1% "$work/cut.png" "$work/$ref" null: 2>&1)
      [ "$d" = "0" ] && return 0
    fi
    sleep 0.2
  done
  fail "$what: the picture differs from the headless one in $d pixels"
}
# Window pixel of a screen pixel: the centre of its scale x scale square.
wx() { echo $((px + $1 * scale + scale / 2)); }
wy() { echo $((py + $1 * scale + scale / 2)); }
# Waits for the program to end with a status, then checks the terminal modes and that the
# window shows nothing but the cursor.
ended() {
  for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.1; done
  [ -f "$work/rc" ] || fail "$2 did not end the program"
  [ "$(cat "$work/rc")" = "$1" ] || fail "exit status $(cat "$work/rc") after $2, wanted $1"
  terminal_restored "$work/stty" || fail "terminal modes not restored after $2"
  sleep 0.3
  shot after.png
  # Only the cursor (a blinking one, shown or not), one cell at most, differs from the
  # background.
  local left
  left=$(convert "$work/after.png" -fill black -fuzz 0 +opaque "$BG" -fill white -opaque "$BG" \
    -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$left" -le 160 ] ||
    fail "after $2 the terminal shows $left pixels besides the background"
}

# The demo at 2x: 214 x 75 cells of 6 x 13 pixels. A graphics screen, a drag and a right click,
# back to text and graphics again, Esc.
SNDVIDEO=headless SNDKEYS="g wait(50) shot($work/g.png) move(100,100) wait(50) press(l) wait(50)
  move(300,250) wait(50) release wait(50) move(450,150) wait(50) press(r) wait(50) release
  wait(50) shot($work/drawn.png) Esc" "$BIN/presenter_demo" 2>/dev/null || fail "headless demo"
start_xterm 214x75 "'$BIN/presenter_demo'"
key g
same_picture wg.png g.png "graphics screen"
[ "$scale" = 2 ] || fail "demo at scale $scale, wanted 2"
xdotool mousemove --window "$win" "$(wx 100)" "$(wy 100)"; sleep 0.15
xdotool mousedown 1; sleep 0.15
xdotool mousemove --window "$win" "$(wx 300)" "$(wy 250)"; sleep 0.15
xdotool mouseup 1; sleep 0.15
xdotool mousemove --window "$win" "$(wx 450)" "$(wy 150)"; sleep 0.15
xdotool click 3
same_picture wdrawn.png drawn.png "after the drag and the right click"
# Back to text: no picture left over (the rectangle's red is nowhere).
key t
red=1
for _ in $(seq 20); do
  shot wt.png
  red=$(convert "$work/wt.png" -fill black +opaque '#ab0000' -format '%[fx:maxima.r]' info:)
  [ "$red" = 0 ] && break
  sleep 0.2
done
[ "$red" = 0 ] || fail "the picture stays on the text screen"
key g
same_picture wg2.png g.png "graphics screen again"
key Escape
ended 0 "Esc"
stop_xterm

# A fatal signal and a termination while the picture shows: gone, and the terminal restored,
# also where no alternate screen takes the picture away (TERM=vt100).
for sig in ABRT TERM; do
  start_xterm 214x75 TERM=vt100 "'$BIN/presenter_demo'"
  key g
  for _ in $(seq 20); do
    shot wsig.png
    find_picture wsig.png && break
    sleep 0.2
  done
  find_picture wsig.png || fail "no picture before the signal"
  shell=$(pgrep -P "$xterm_pid" | head -1)
  pid=$(pgrep -P "$shell" -x presenter_demo)
  [ -n "$pid" ] || fail "no demo process"
  kill -$sig "$pid"
  [ $sig = ABRT ] && ended 134 "SIGABRT" || ended 143 "SIGTERM"
  stop_xterm
done

# tracepen at 1x in 120 x 45 cells: the first file plotted, a command, ex.
SNDVIDEO=headless DATADIR="$work/data/" FONTS=$FONTS SNDKEYS="Enter Enter wait(500)
  shot($work/plot.png) \"mo xy\" Enter wait(500) shot($work/xy.png) \"ex\" Enter" \
  "$BIN/tracepen" >/dev/null 2>&1
[ -f "$work/xy.png" ] || fail "headless tracepen"
start_xterm 120x45 DATADIR="'$work/data/'" FONTS=$FONTS "'$BIN/tracepen'"
key Return
key Return
same_picture wplot.png plot.png "tracepen's plot"
[ "$scale" = 1 ] || fail "tracepen at scale $scale, wanted 1"
typed "mo xy"
key Return
same_picture wxy.png xy.png "tracepen's xy plot"
typed "ex"
key Return
ended 2 "ex"
stop_xterm

# novareel at 1x: the first sounding drawn as an ionogram, a click on the legend's Next File
# button, the exit question.
SNDVIDEO=headless DATADIR="$work/data/" FONTS=$FONTS UTILDIR="$BIN/" SNDKEYS="Enter Enter Down
  wait(500) shot($work/iono.png) click(620,276) wait(500) shot($work/next.png) Esc y" \
  "$BIN/novareel" >/dev/null 2>&1
[ -f "$work/next.png" ] || fail "headless novareel"
start_xterm 120x45 DATADIR="'$work/data/'" FONTS=$FONTS UTILDIR="'$BIN/'" "'$BIN/novareel'"
key Return
key Return
key Down
same_picture wiono.png iono.png "novareel's ionogram"
[ "$scale" = 1 ] || fail "novareel at scale $scale, wanted 1"
xdotool mousemove --window "$win" "$(wx 620)" "$(wy 276)"; sleep 0.15
xdotool click 1
same_picture wnext.png next.png "novareel after a legend click"
key Escape
typed "y"
ended 2 "the exit question"
stop_xterm

# Too small for 640 x 480: the demo's graphics are refused and it says why at the end.
start_xterm 100x40 "'$BIN/presenter_demo'"
key g
key Escape
ended 0 "Esc in a small terminal"
grep -qF "presenter_demo: the terminal shows 600 x 520 pixels, graphics need 640 x 480" "$work/err" ||
  fail "no word of the small terminal"
stop_xterm

# tmux has no sixel: tracepen comes up in text mode at once and ends with its old report.
start_tmux_server
rm -f "$work/rc"
start=$(date +%s%N)
tm new-session -d -s tp -x 100 -y 30 \
  "$(recorded env -u DISPLAY "DATADIR='$work/data/'" FONTS=$FONTS "'$BIN/tracepen'")" || fail "tmux"
for _ in $(seq 100); do
  tm capture-pane -t tp -p | grep -q "ata directory" && break
  sleep 0.02
done
shown=$((($(date +%s%N) - start) / 1000000))
tm capture-pane -t tp -p | grep -q "ata directory" || fail "tracepen never asked in tmux"
[ "$shown" -lt 2000 ] || fail "tracepen took $shown ms to come up in tmux"
tm send-keys -t tp Enter
sleep 0.3
tm send-keys -t tp Enter
for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
[ "$(cat "$work/rc" 2>/dev/null)" = 1 ] || fail "tracepen in tmux: status $(cat "$work/rc" 2>/dev/null)"
tm capture-pane -t tp -p | grep -qF "Unable to set graphics video mode" ||
  fail "no fatal report in tmux: $(tm capture-pane -t tp -p)"
grep -qF "tracepen: the terminal shows no sixel images" "$work/err" ||
  fail "no word of the missing sixel on standard error: $(cat "$work/err")"
grep -qF "(no display to open a window on: DISPLAY is not set)" "$work/err" ||
  fail "no word of the missing display on standard error: $(cat "$work/err")"

# Told to use sixel (SNDSIXEL=1) where nothing reports pixels: SGR mouse reports and the older
# ones are read as cells (of 8 x 16 pixels when the terminal tells no size); Esc still ends.
pane() { tm capture-pane -t demo -p; }
wait_for() {
  for _ in $(seq 100); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "never showed: $1 in $(pane)"
}
rm -f "$work/rc"
tm new-session -d -s demo -x 100 -y 30 \
  "$(recorded env -u DISPLAY SNDSIXEL=1 "'$BIN/presenter_demo'")" || fail "tmux"
wait_for "Presenter demo"
tm send-keys -t demo -l $'\033[<0;11;6M'
wait_for "Mouse   80   40 buttons 1"
tm send-keys -t demo -l $'\033[<32;21;8M'
wait_for "Mouse  160   56 buttons 1"
tm send-keys -t demo -l $'\033[<0;21;8m'
wait_for "Mouse  160   56 buttons 0"
tm send-keys -t demo -l "$(printf '\033[M%b%b%b' '\042' '\077' '\053')"  # right at (31, 11)
wait_for "Mouse  240   80 buttons 2"
tm send-keys -t demo -l "$(printf '\033[M%b%b%b' '\043' '\077' '\053')"  # released
wait_for "Mouse  240   80 buttons 0"
tm send-keys -t demo a
wait_for "Keys 61"
tm send-keys -t demo Escape
for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
[ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "Esc did not end the demo with SNDSIXEL=1"

echo "sixel end to end: ok"
exit 0
