#!/bin/bash
# Runs novareel in a real terminal under a private tmux server, where no graphics mode can be
# set: the fatal report for code 4 in text mode, a key, status 1, the terminal as it was and the
# report on standard error after it.
# Usage: terminal_test.sh BIN_DIR. Exit 77 (skip) when tmux is missing.
set -u
. "$(dirname "$0")/../../../tests/support/terminal_session.sh"
BIN=$1
command -v tmux >/dev/null || { echo "skip: tmux missing"; exit 77; }

work=$(mktemp -d)
sock="novareel-term-$$"
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
start_tmux_server
tm new-session -d -s nr -x 80 -y 25 "$(recorded env SNDVIDEO=terminal \
  FONTS=/usr/share/wine/fonts/ "DATADIR='$work/'" "'$BIN/novareel'")" || { echo "FAIL: tmux"; exit 1; }
screen() { tm capture-pane -t nr -p; }
fail() { echo "FAIL: $*"; screen; cat "$work/err"; exit 1; }

for _ in $(seq 100); do screen | grep -qF "Press any Key" && break; sleep 0.05; done
screen | grep -qF "*** NOVAREEL ERROR ***   code : 4" || fail "no fatal report"
screen | grep -qF "Unable to set graphics video mode" || fail "no message"
screen | grep -qF "Source file  NR_MAIN  Line " || fail "no source line"
tm send-keys -t nr a
for _ in $(seq 100); do [ -f "$work/rc" ] && break; sleep 0.05; done
[ -f "$work/rc" ] || fail "novareel did not end"
[ "$(cat "$work/rc")" = 1 ] || fail "exit status $(cat "$work/rc")"
terminal_restored "$work/stty" || fail "terminal modes not restored"
screen | grep -qF "NOVAREEL ERROR" && fail "the report was left on the program's screen"
# Once the terminal is restored the report is written again on standard error, so it stays.
grep -qF "*** NOVAREEL ERROR ***   code : 4" "$work/err" || fail "no report on standard error"
grep -qF "Unable to set graphics video mode" "$work/err" || fail "no message on standard error"
exit 0
