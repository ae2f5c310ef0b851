#!/usr/bin/env bash
# Signals to pulsview in a real terminal (tmux): a SIGTERM during a long FTR report ends it at
# once with the terminal restored; two SIGTERMs while the report is stuck on a report file
# nobody reads end it too; two signals arriving together (the process stopped meanwhile) end it
# through the second-signal path, which restores the terminal on its own.
# Usage: signal_test.sh PULSVIEW SAMPLE_WRITER. Exits 77 (skipped) when tmux is missing.
set -u
bin=$1
sample=$2
command -v tmux >/dev/null || exit 77
work=$(mktemp -d /tmp/pulsview-signals.XXXXXX)
sock=pulsview-signals-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
reader=
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/data"
# 1000 pulse sets of 1800 echoes: a 32 MB file, an FTR report of 68 MB.
"$sample" "$work/data/big.snd" 1000 1800 || exit 1
last_line="  999        25000     10990     1899"
# Keeps the server up between the sessions of the cases.
tm new-session -d -s keep "sleep 3600" || { echo "FAIL: tmux"; exit 1; }

fail() {
  echo "FAIL: $*"
  tm capture-pane -t pv -p 2>/dev/null
  cat "$work/err" 2>/dev/null
  exit 1
}
start() {
  tm kill-session -t pv 2>/dev/null
  rm -f "$work/rc" "$work/stty" "$work/data/priogram.txt"
  tm new-session -d -s pv -x 80 -y 50 \
    "cd '$work/data' && env -u DATADIR -u TEXTMODE SNDVIDEO=terminal TZ=UTC TERM=xterm '$bin' 2>'$work/err';
     echo \$? >'$work/rc.tmp'; stty -a >'$work/stty'; mv '$work/rc.tmp' '$work/rc'; sleep 60" ||
    fail "tmux"
}
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -t pv -p 2>/dev/null | grep -qF -- "$1" && return 0
    [ -f "$work/rc" ] && fail "ended before showing: $1"
    sleep 0.1
  done
  fail "never showed: $1"
}
pulsview_pid() {
  local pane
  pane=$(tm list-panes -t pv -F '#{pane_pid}')
  pgrep -P "$pane" -x pulsview || fail "no pulsview process"
}
# Opens the sample at its first page.
open_sample() {
  start
  wait_for "Data directory ? >"
  tm send-keys -t pv Enter
  wait_for "big.snd"
  tm send-keys -t pv Enter
  wait_for "Created :"
}
# The program ended within seconds with one of the statuses, and the terminal is itself again:
# line discipline, main screen, cursor shown, keypad and mouse reports off.
ended() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do [ -f "$work/rc" ] && break; sleep 0.05; done
  [ -f "$work/rc" ] || fail "pulsview did not end within $seconds s"
  local rc
  rc=$(cat "$work/rc")
  local ok=no
  for want in "$@"; do [ "$rc" = "$want" ] && ok=yes; done
  [ $ok = yes ] || fail "exit status $rc, wanted $*"
  grep -qE '(^| )icanon( |$)' "$work/stty" && grep -qE '(^| )echo( |$)' "$work/stty" ||
    fail "terminal modes not restored: $(cat "$work/stty")"
  local flags
  flags=$(tm display -p -t pv '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag} #{mouse_any_flag}')
  [ "$flags" = "0 1 0 0 0" ] ||
    fail "terminal left changed (alternate cursor keypad cursor-keys mouse: $flags)"
}

# A SIGTERM during the FTR report: the report stops where it is.
open_sample
tm send-keys -t pv F3
wait_for "File to save>"
tm send-keys -t pv Enter
for _ in $(seq 2000); do [ -e "$work/data/priogram.txt" ] && break; sleep 0.005; done
[ -e "$work/data/priogram.txt" ] || fail "no report file"
kill -TERM "$(pulsview_pid)"
ended 5 143
grep -qF -- "$last_line" "$work/data/priogram.txt" && fail "the report ran to its end"

# The report file is a pipe nobody reads: the report is stuck writing, and so is the end of the
# program after the first SIGTERM; the second ends it.
open_sample
mkfifo "$work/data/priogram.txt"
sleep 600 <"$work/data/priogram.txt" &
reader=$!
tm send-keys -t pv F3
wait_for "File to save>"
tm send-keys -t pv Enter
sleep 0.5
pid=$(pulsview_pid)
kill -TERM "$pid"
sleep 0.3
kill -TERM "$pid" 2>/dev/null
ended 5 143
kill "$reader" 2>/dev/null
reader=

# Two signals taken together: the second finds the first not yet acted on.
open_sample
pid=$(pulsview_pid)
kill -STOP "$pid"
kill -TERM "$pid"
kill -INT "$pid"
kill -CONT "$pid"
ended 5 130 143
echo "ok"
