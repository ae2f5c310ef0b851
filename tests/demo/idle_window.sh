#!/bin/bash
# Processor time of the programs waiting at their prompts in a window, on a private Xvfb display
# with the software renderer: pulsview at its directory question and its file picker, tracepen
# at its directory question, novareel waiting for a key after a drawing, and the idle probe.
# Prints the figures; run by hand, not a test.
# Usage: idle_window.sh BIN_DIR [SECONDS]
set -u
. "$(dirname "$0")/../support/window_session.sh"
BIN=$(cd "$1" && pwd)  # the programs start in the data directory
SECS=${2:-10}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool missing"; exit 1; }
done
work=$(mktemp -d)
xvfb_pid="" prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_display 1280x1024x24
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SNDVIDEO=window
"$BIN/sndsynth" "$work/data" >/dev/null

# Processor time of all the process's threads over SECS seconds, in % of a core.
cpu() {
  local pid=$1 t0 t1 st
  read -r -a st <"/proc/$pid/stat"
  t0=$((st[13] + st[14]))
  sleep "$SECS"
  read -r -a st <"/proc/$pid/stat"
  t1=$((st[13] + st[14]))
  awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v s="$SECS" \
    'BEGIN { printf "%6.2f %% of a core", 100 * t / hz / s }'
}
# Starts a program in the data directory, sends keys, lets it settle and measures it.
at_prompt() {
  local what=$1 keys=$2
  shift 2
  (cd "$work/data" && exec env DATADIR="$work/data/" "$@" 2>/dev/null) &
  prog_pid=$!
  sleep 1.5
  [ -n "$keys" ] && xdotool key $keys && sleep 1
  printf "%-36s %s over %s s\n" "$what" "$(cpu $prog_pid)" "$SECS"
  kill "$prog_pid" 2>/dev/null
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
}
at_prompt "pulsview, directory question" "" "$BIN/pulsview"
at_prompt "pulsview, file picker" "Return" "$BIN/pulsview"
at_prompt "tracepen, directory question" "" env FONTS="$work" "$BIN/tracepen"
at_prompt "novareel, waiting for a key" "Return Return Down" \
  env FONTS=/usr/share/wine/fonts/ UTILDIR="$BIN/" "$BIN/novareel"
"$BIN/idle_probe" | head -4
