# Shell helpers of the tests that run a program in a real window on a private Xvfb display.
# Sourced; the caller has made "$work" and set a trap that kills $xvfb_pid and its program.

# Starts Xvfb on a display it picks itself (so parallel tests never share one) and exports
# DISPLAY. In sanitizer builds the X and GL libraries the window loads (and unloads again)
# leave leaks that cannot be attributed; leak checking stays on for the headless runs.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=:$(head -1 "$work/display")
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# wait_for_window PID NAME ERROR_TAG: sets win to the program's window and gives it the focus.
# The window presenter not being able to start (status 1 without the program's own fatal
# report, ERROR_TAG on its output) is a skip (77), anything else a failure.
wait_for_window() {
  local pid=$1 name=$2 tag=$3 rc
  win=""
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; rc=$?
      echo "$name ended early with status $rc:"; cat "$work/err"
      [ $rc -eq 1 ] && ! grep -q "$tag" "$work/out" && exit 77
      exit 1
    fi
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window"; exit 1; }
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}
