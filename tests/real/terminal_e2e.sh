#!/bin/bash
# Runs the presenter demo in real terminals under a private tmux server: keys and a mouse drag
# through send-keys, frames and colours through capture-pane, graphics refused, a resize, and
# the terminal left as it was after Esc, Ctrl-C and a fatal signal; without UTF-8 the frames
# in the line-drawing set, without colours attributes only; too small a terminal is refused
# with its size, the size needed and status 1.
# Usage: terminal_e2e.sh BIN_DIR. Exit 77 (skip) when tmux is missing.
set -u
. "$(dirname "$0")/../support/terminal_session.sh"
BIN=$1
command -v tmux >/dev/null || { echo "skip: tmux missing"; exit 77; }

work=$(mktemp -d)
sock="presenter-e2e-$$"
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_tmux_server
fail() {
  echo "FAIL: $*"
  tm capture-pane -t demo -p 2>/dev/null
  exit 1
}

# Starts the demo in a fresh session of cols x rows; the shell after it records the exit
# status and the terminal modes.
start() {
  local cols=$1 rows=$2
  shift 2
  tm kill-session -t demo 2>/dev/null
  rm -f "$work/rc" "$work/stty"
  tm new-session -d -s demo -x "$cols" -y "$rows" \
    "$(recorded env SNDVIDEO=terminal "$*" "'$BIN/presenter_demo'")" || fail "tmux"
}
screen() { tm capture-pane -t demo -p; }
# Waits until the pane shows the text.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "never showed: $1"
}
# Waits for the demo to end and checks its status and that the terminal is itself again.
ended() {
  for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
  [ -f "$work/rc" ] || fail "the demo did not end"
  [ "$(cat "$work/rc")" = "$1" ] || fail "exit status $(cat "$work/rc"), wanted $1"
  terminal_restored "$work/stty" || fail "terminal modes not restored: $(cat "$work/stty")"
  # Back on the normal screen: none of the demo's frame is left.
  screen | grep -qF "Presenter demo" && fail "the demo's screen was left behind"
  return 0
}
# A mouse report as tmux sends it to a program that asked for xterm button tracking.
mouse() {  # button code, column, row (from 0)
  tm send-keys -t demo -l "$(printf '\033[M%b%b%b' "\\$(printf %03o $((32 + $1)))" \
    "\\$(printf %03o $((33 + $2)))" "\\$(printf %03o $((33 + $3)))")"
}

# Keys, colours, mouse, graphics refused, resize, Esc.
start 100 30 COLORTERM=
wait_for "Presenter demo"
tm send-keys -t demo a F1 Up End BSpace
wait_for "Keys 61 0:3B 0:48 0:4F 08"
frame=$(tm capture-pane -t demo -p -e)
grep -qF "╔══" <<<"$frame" || fail "no frame"
grep -qF $'\033[93m\033[44m╔' <<<"$frame" || fail "frame not yellow on blue"
grep -qF $'\033[5m\033[91mblinking red' <<<"$frame" || fail "no blinking light red"
grep -qF "green 25°C µs" <<<"$frame" || fail "code page 437 characters"
mouse 0 10 5       # left press at column 10, row 5
wait_for "Mouse   80   40 buttons 1"
mouse 32 20 7      # moved with the button held
wait_for "Mouse  160   56 buttons 1"
mouse 3 20 7       # released
wait_for "Mouse  160   56 buttons 0"
tm send-keys -t demo g
wait_for "[no graphics]"
tm resize-window -t demo -x 120 -y 40 2>/dev/null || tm resize-pane -t demo -x 120 -y 40
sleep 0.3
tm send-keys -t demo z
wait_for "67 [no graphics] 7A"
screen | head -1 | grep -qF "╔══" || fail "no frame after the resize"
tm send-keys -t demo Escape
ended 0

# Truecolour where COLORTERM says so.
start 100 30 COLORTERM=truecolor
wait_for "Presenter demo"
tm capture-pane -t demo -p -e | grep -qF $'\033[38;2;255;85;85mblinking red' ||
  fail "no 24-bit colour"
tm send-keys -t demo C-c
ended 130

# A fatal signal still gives the terminal back.
start 100 30
wait_for "Presenter demo"
pane=$(tm list-panes -t demo -F '#{pane_pid}')
pid=$(pgrep -P "$pane" -x presenter_demo)
[ -n "$pid" ] || fail "no demo process"
kill -ABRT "$pid"  # as abort() does; the sanitizers leave this one alone
ended 134

# Stopped with Ctrl-Z in a job-control shell and brought back with fg: the whole frame
# comes back, not only the cells that change afterwards.
tm kill-session -t demo 2>/dev/null
tm new-session -d -s demo -x 100 -y 30 "bash --norc --noprofile -i" || fail "tmux"
tm send-keys -t demo "SNDVIDEO=terminal '$BIN/presenter_demo'" Enter
wait_for "Presenter demo"
tm send-keys -t demo C-z
wait_for "Stopped"
tm send-keys -t demo "fg" Enter
wait_for "Presenter demo"
tm send-keys -t demo q
wait_for "Keys 71"
screen | head -1 | grep -qF "╔══" || fail "no frame after the stop"
tm send-keys -t demo Escape

# No UTF-8: frames through the line-drawing set (tmux keeps them as SO ... SI), the other
# characters as ASCII.
start 100 30 LANG=C LC_ALL=C
wait_for "Presenter demo"
tm capture-pane -t demo -p -e | grep -qF $'\016lqqq' || fail "no line drawing without UTF-8"
screen | grep -qF "green 25oC us" || fail "code page 437 characters as ASCII"
screen | grep -qF "?" && fail "characters shown as ?"
tm send-keys -t demo Escape
ended 0

# No colours (vt100): no colour sequences, bright text bold; a program's highlight (pulsview's
# file picker) in reverse video.
start 100 30 TERM=vt100 COLORTERM=truecolor
wait_for "Presenter demo"
frame=$(tm capture-pane -t demo -p -e)
grep -qE $'\033\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]' <<<"$frame" &&
  fail "colour sequences on a vt100"
grep -qF $'\033[1mPresenter demo' <<<"$frame" || fail "bright text not bold"
tm send-keys -t demo Escape
# A vt100 has no alternate screen to go back from, so the demo's screen stays.
for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
[ "$(cat "$work/rc" 2>/dev/null)" = "0" ] || fail "the demo did not end on a vt100"
mkdir -p "$work/data"
"$BIN/sndsynth" "$work/data" >/dev/null || fail "sndsynth"
first=$(ls "$work/data" | head -1)
tm kill-session -t demo 2>/dev/null
tm new-session -d -s demo -x 100 -y 30 \
  "env -u DISPLAY TERM=vt100 DATADIR='$work/data/' '$BIN/pulsview'; sleep 60" || fail "tmux"
wait_for "Data directory"
tm send-keys -t demo Enter
wait_for "$first"
tm capture-pane -t demo -p -e | grep -qE $'\033\\[([0-9;]*;)?7(;[0-9;]*)?m'"$first" ||
  fail "the picker's highlight is not in reverse video"
tm kill-session -t demo

# Too small: the size, what is needed and how much more, and no word of a missing terminal.
start 70 20
for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
[ "$(cat "$work/rc" 2>/dev/null)" = "1" ] || fail "a 70 x 20 terminal was not refused"
grep -qF "the terminal has 70 x 20; presenter_demo needs at least 80 x 25: make it 10 columns wider and 5 rows taller" \
  "$work/err" || fail "no message: $(cat "$work/err")"
tm kill-session -t demo 2>/dev/null
rm -f "$work/rc"
tm new-session -d -s demo -x 80 -y 24 \
  "$(recorded env -u DISPLAY -u WAYLAND_DISPLAY -u SNDVIDEO "'$BIN/pulsview'")" || fail "tmux"
for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
[ "$(cat "$work/rc" 2>/dev/null)" = "1" ] || fail "an 80 x 24 terminal was not refused"
[ "$(cat "$work/err")" = "pulsview: the terminal has 80 x 24; pulsview needs at least 80 x 25: make it one row taller" ] ||
  fail "80 x 24 message: $(cat "$work/err")"

echo "terminal end to end: ok"
exit 0
