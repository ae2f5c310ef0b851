#!/bin/bash
# Runs novareel in a real window on a private Xvfb display and drives it with xdotool: the
# directory and the first file, a key, a click on the legend, a zoom drag, the exit question.
# Skips (77) when Xvfb, xdotool or the window presenter is not available.
set -u
. "$(dirname "$0")/../../../novareel/tests/support/novareel_window_session.sh"
BIN=$1
novareel_window_setup "$BIN"

start_novareel "$BIN" "$work/data"
# Pixels of a colour in the message window's text area of a screenshot.
count() { count_colour "$1" "$2" 624 16 8 8; }

keys key --window "$win" Return      # data directory: the default
keys key --window "$win" Down        # the entry below the first: 95123004.SND
keys key --window "$win" Return      # draws it
keys key --window "$win" a           # "Invalid Key Input" in light red
pause 0.5; shot invalid
[ "$(count invalid 'rgb(255,85,85)')" -gt 30 ] || { echo "no key message"; exit 1; }

keys key --window "$win" Prior       # "Display delay set to 1." in green
pause 0.5; shot before
at 620 $((41 + 43 * 5 + 20)); pause 0.3
xdotool click 1                      # the legend's Next File button
pause 0.8; shot next

at 300 300; pause 0.3                # a left drag in the graph: the zoom
xdotool mousedown 1; pause 0.3
xdotool mouseup 1; pause 0.3
at 320 310; pause 0.3
at 250 250; pause 0.3
xdotool mousedown 1; pause 0.2
at 300 290; pause 0.2
at 350 330; pause 0.2
xdotool mouseup 1
pause 0.5; shot band
xdotool key --window "$win" Return   # confirm
pause 0.5

keys key --window "$win" Escape
keys key --window "$win" y

expect_end $nr_pid novareel 2 $((10 * slow))
nr_pid=""
# The legend click replaced the green setting message by the grey "Reading" of the next file,
# and the zoom's prompt was shown in green while the dotted yellow band waited.
[ "$(count before 'rgb(0,170,0)')" -gt 30 ] || { echo "no setting message"; exit 1; }
[ "$(count next 'rgb(0,170,0)')" -eq 0 ] || { echo "legend click: message unchanged"; exit 1; }
[ "$(count next 'rgb(170,170,170)')" -gt 30 ] || { echo "legend click: no file read"; exit 1; }
[ "$(count band 'rgb(0,170,0)')" -gt 30 ] || { echo "zoom: no confirmation prompt"; exit 1; }
yellow=$(convert "$work/band.png" -crop "200x200+$((ox + 200))+$((oy + 200))" +repage \
  -fill black +opaque 'rgb(255,255,85)' -fill white -opaque 'rgb(255,255,85)' \
  -format "%[fx:int(mean*w*h)]" info: 2>/dev/null || echo 0)
[ "${yellow:-0}" -gt 20 ] || { echo "zoom: no band drawn ($yellow)"; exit 1; }
exit 0
