# Shell helpers of the tests that run a program in real terminals under a private tmux server.
# Sourced; the caller sets $sock to a name of its own and a trap that runs `tm kill-server`.

# tmux on the private server, without the user's configuration.
tm() { tmux -L "$sock" -f /dev/null "$@"; }

# Starts the server with a session of its own that keeps it up while the tests' sessions come
# and go (a server whose last session ends exits, racing the next new-session).
start_tmux_server() {
  tm new-session -d -s keep "sleep 3600" || { echo "FAIL: tmux"; exit 1; }
}

# terminal_restored STTY_FILE: the `stty -a` recorded after the program shows the line
# discipline back (canonical input and echo).
terminal_restored() {
  grep -qE '(^| )icanon( |$)' "$1" && grep -qE '(^| )echo( |$)' "$1"
}

# recorded COMMAND...: the command line for a terminal that runs COMMAND (its words joined, as
# quoted by the caller for that shell) with its errors in $work/err, then writes the terminal
# modes to $work/stty and the exit status to $work/rc (last, whole), and keeps the terminal
# open a minute for the test to read it.
recorded() {
  echo "$* 2>'$work/err'; echo \$? >'$work/rc.tmp'; stty -a >'$work/stty';" \
    "mv '$work/rc.tmp' '$work/rc'; sleep 60"
}
