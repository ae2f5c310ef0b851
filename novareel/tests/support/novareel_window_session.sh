# Shell helpers of novareel's real-window tests, on top of tests/support/window_session.sh.
# Sourced; the caller has made "$work" and set a trap that kills $xvfb_pid and $nr_pid.
. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/window_session.sh"

# start_novareel BIN DATA_DIR: Xvfb, then novareel of BIN in a window on the data folder (fonts
# from fonts-wine, the help file from BIN); sets nr_pid, win, the pace and the picture origin.
start_novareel() {
  local bin=$1 data=$2
  start_xvfb
  pace_for "$bin/novareel"
  SNDVIDEO=window DATADIR="$data/" FONTS=/usr/share/wine/fonts/ UTILDIR="$bin/" \
    "$bin/novareel" >"$work/out" 2>"$work/err" &
  nr_pid=$!
  wait_for_window $nr_pid novareel "NOVAREEL ERROR"
  window_origin
}

# novareel_window_setup BIN: skips (77) without Xvfb or xdotool; makes $work, removed at the end
# with the display and novareel ended, holding sndsynth's sample soundings in $work/data.
novareel_window_setup() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
  work=$(mktemp -d)
  trap 'kill ${xvfb_pid:-} 2>/dev/null; [ -n "${nr_pid:-}" ] && kill $nr_pid 2>/dev/null; rm -rf "$work"' EXIT
  mkdir "$work/data"
  "$1/sndsynth" "$work/data" >/dev/null || exit 1
}
