# Shell helpers of the tests that run a program in a real window on a private Xvfb display.
# Sourced; the caller has made "$work" and set a trap that kills $xvfb_pid and its program.

# start_display [SCREEN]: starts Xvfb with a screen of SCREEN (WxHxDEPTH, 1024x768x24 unless
# given) on a display of its own and exports DISPLAY. The number is drawn at random from a wide
# range rather than the lowest free one: a server that ends removes its socket by name, and one
# ending while the next test's server takes its number would take that server's socket with it.
start_display() {
  local try n
  for try in 1 2 3 4 5; do
    n=$((1000 + (RANDOM * 32768 + RANDOM + $$) % 60000))
    rm -f "$work/display"
    Xvfb ":$n" -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$work/display" \
      >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$work/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break  # the number was taken: another one
      sleep 0.05
    done
    if [ -s "$work/display" ]; then
      export DISPLAY=:$n
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  done
  echo "Xvfb did not start:"
  cat "$work/xvfb.log"
  exit 1
}

# start_xvfb [SCREEN]: start_display for programs that open a window themselves. In sanitizer
# builds the X and GL libraries the window loads (and unloads again) leave leaks that cannot be
# attributed; leak checking stays on for the headless runs.
start_xvfb() {
  start_display "$@"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# find_window PID: sets win to the process's first window, waiting up to 10 s; false when none
# came or the process ended first.
find_window() {
  local pid=$1
  win=""
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_for_window PID NAME ERROR_TAG: sets win to the program's window and gives it the focus.
# The window presenter not being able to start (status 1 without the program's own fatal
# report, ERROR_TAG on its output) is a skip (77), anything else a failure.
wait_for_window() {
  local pid=$1 name=$2 tag=$3 rc
  if ! find_window "$pid"; then
    kill -0 "$pid" 2>/dev/null && { echo "no window"; exit 1; }
    wait "$pid"; rc=$?
    echo "$name ended early with status $rc:"; cat "$work/err"
    [ $rc -eq 1 ] && ! grep -q "$tag" "$work/out" && exit 77
    exit 1
  fi
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}

# expect_end PID NAME STATUS [SECONDS]: the program ends within SECONDS (10 unless given) with
# exit status STATUS; otherwise the test fails with its output.
expect_end() {
  local pid=$1 name=$2 status=$3 rc
  for _ in $(seq $((${4:-10} * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "$name did not end"; exit 1; fi
  wait "$pid"; rc=$?
  [ $rc -eq "$status" ] || { echo "exit status $rc"; cat "$work/out" "$work/err"; exit 1; }
}
