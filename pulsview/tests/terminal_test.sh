#!/usr/bin/env bash
# Runs pulsview in a real terminal (tmux, 80 x 50) and reads its screen with capture-pane.
# Exits 77 (skipped) when tmux is missing or the terminal presenter cannot start.
set -u
bin=$1
sample=$2
command -v tmux >/dev/null || exit 77
work=$(mktemp -d /tmp/pulsview-tmux.XXXXXX)
sock=pulsview-test-$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/data"
"$sample" "$work/data/a.snd" || exit 1

tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 50 \
  "cd '$work/data' && env -u DATADIR -u TEXTMODE SNDVIDEO=terminal TZ=UTC TERM=xterm '$bin' 2>'$work/err'; echo \$? >'$work/rc'; sleep 60"

rc_file=$work/rc
# Waits up to 10 s for text to appear on the screen; fails when the program ended first.
wait_for() {
  for _ in $(seq 100); do
    if tmux -L "$sock" capture-pane -p >"$work/screen" 2>/dev/null && grep -qF -- "$1" "$work/screen"; then
      return 0
    fi
    [ -s "$rc_file" ] && return 2
    sleep 0.1
  done
  return 1
}

wait_for "Data directory ? >"
case $? in
  0) ;;
  2) echo "terminal presenter did not start: $(cat "$work/err")"; exit 77 ;;
  *) echo "no directory question"; cat "$work/screen"; exit 1 ;;
esac

tmux -L "$sock" send-keys Enter
wait_for "a.snd" || { echo "no picker"; cat "$work/screen"; exit 1; }
tmux -L "$sock" send-keys Enter
wait_for "Created :" || { echo "no first page"; cat "$work/screen"; exit 1; }
grep -qF "Pulses sets with echoes : 2" "$work/screen" || { echo "wrong count"; cat "$work/screen"; exit 1; }
grep -qF "<ESC> Exit  <F1> Pulses <F2> Print (Full) <F3> Print (FTR) <Any> next screen" "$work/screen" ||
  { echo "no key bar"; cat "$work/screen"; exit 1; }
[ "$(grep -c "" "$work/screen")" -ge 50 ] || { echo "fewer than 50 rows"; exit 1; }

tmux -L "$sock" send-keys x
wait_for "High Power Tx status :" || { echo "page 1 not shown"; cat "$work/screen"; exit 1; }
tmux -L "$sock" send-keys Escape
wait_for "Data directory ? >" || { echo "no second pass"; cat "$work/screen"; exit 1; }
sleep 0.3
tmux -L "$sock" send-keys Escape
for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.1; done
rc=$(cat "$work/rc" 2>/dev/null)
[ "$rc" = 0 ] || { echo "exit status '$rc'"; cat "$work/err"; exit 1; }

# A file that cannot be opened: the message that ends the program stays on the terminal after
# the screen is restored. Root opens any file, so the program then runs as nobody.
tmux -L "$sock" kill-server 2>/dev/null
rc_file=$work/rc2
mkdir "$work/locked"
"$sample" "$work/locked/b.snd" || exit 1
chmod 000 "$work/locked/b.snd"
chmod 755 "$work" "$work/locked"
as_user=
[ "$(id -u)" = 0 ] && as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 50 \
  "cd '$work/locked' && env -u DATADIR -u TEXTMODE SNDVIDEO=terminal TZ=UTC TERM=xterm $as_user '$bin'; echo \$? >'$work/rc2'; sleep 60"
wait_for "Data directory ? >" || { echo "no directory question"; cat "$work/screen"; exit 1; }
tmux -L "$sock" send-keys Enter
wait_for "b.snd" || { echo "no picker"; cat "$work/screen"; exit 1; }
tmux -L "$sock" send-keys Enter
for _ in $(seq 100); do [ -s "$work/rc2" ] && break; sleep 0.1; done
[ "$(cat "$work/rc2" 2>/dev/null)" = 1 ] || { echo "exit status '$(cat "$work/rc2")'"; exit 1; }
tmux -L "$sock" capture-pane -p >"$work/screen"
grep -qF "Unable to open ./b.snd" "$work/screen" || { echo "message lost"; cat "$work/screen"; exit 1; }
echo "ok"
