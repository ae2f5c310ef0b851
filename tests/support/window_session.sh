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

# pace_for PROGRAM: a sanitizer build draws several times slower, so pause S (seconds) waits
# four times as long for one.
pace_for() {
  slow=1
  nm "$1" 2>/dev/null | grep -q __asan_init && slow=4
}
pause() { sleep "$(awk -v s="$1" -v f="${slow:-1}" 'BEGIN { print s * f }')"; }

# window_origin: sets ox, oy, the screen position of the 640 x 480 picture, shown at 1x centred
# in $win. Then: at X Y moves the pointer to picture pixel (X, Y); shot NAME saves the screen as
# $work/NAME.png; keys ARGS... runs xdotool after a short pause; count_colour NAME COLOUR W H X Y
# counts the pixels of COLOUR in the W x H rectangle at picture pixel (X, Y) of shot NAME.
window_origin() {
  local wx wy ww wh
  read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$win" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
  ox=$((wx + (ww - 640) / 2))
  oy=$((wy + (wh - 480) / 2))
}
at() { xdotool mousemove --sync $((ox + $1)) $((oy + $2)); }
shot() { import -window root "$work/$1.png" 2>/dev/null; }
keys() { pause 0.5; xdotool "$@"; }
count_colour() {
  convert "$work/$1.png" -crop "$3x$4+$((ox + $5))+$((oy + $6))" +repage -fill black \
    +opaque "$2" -fill white -opaque "$2" -format "%[fx:int(mean*w*h)]" info: 2>/dev/null ||
    echo 0
}
