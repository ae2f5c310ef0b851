#!/bin/bash
# The scaling overlay in a real window on a private Xvfb display, driven with xdotool: the
# overlay on, the pointer moved over the graph (the readout), foF2 marked with a click in manual
# scaling, saved with w; the manual file validates against the DTD and holds the edited foF2.
# Skips (77) when Xvfb, xdotool or the window presenter is not available.
set -u
here=$(dirname "$0")
. "$here/../../../novareel/tests/support/novareel_window_session.sh"
BIN=$1
novareel_window_setup "$BIN"
rm -f "$work/data/"*.IRG  # the first file is then an I-mode sounding

start_novareel "$BIN" "$work/data"

keys key --window "$win" Return     # data directory: the default
keys key --window "$win" Return     # the first file
pause 1
keys key --window "$win" s          # the overlay
pause 1
at 300 200; pause 0.3
at 400 300; pause 0.5; shot readout
keys key --window "$win" m
keys key --window "$win" f
at 402 300; pause 0.3
xdotool click 1                     # foF2 at the pointer's frequency
pause 1
keys key --window "$win" w
pause 1; shot saved
keys key --window "$win" Escape     # leaves manual scaling
keys key --window "$win" Escape
keys key --window "$win" y
expect_end $nr_pid novareel 2 $((10 * slow))
nr_pid=""

file="$work/data/95123000.SND.sao.xml"
[ -f "$file" ] || { echo "no manual file"; ls "$work/data"; exit 1; }
xmllint --noout --dtdvalid "$here/../../../lib/scaler/saoxml-5.0.dtd" "$file" ||
  { echo "manual file does not validate"; exit 1; }
grep -q 'ID="00" Val="[0-9.]*" Name="foF2" Units="MHz" Flag="edited"' "$file" ||
  { echo "foF2 not edited:"; cat "$file"; exit 1; }
# The readout (light cyan, colour 11) in the information row, at its right end.
[ "$(count_colour readout 'rgb(85,255,255)' 200 16 380 32)" -gt 30 ] || { echo "no readout"; exit 1; }
# The save's confirmation in green in the message window.
[ "$(count_colour saved 'rgb(0,170,0)' 624 16 8 8)" -gt 30 ] || { echo "no save message"; exit 1; }
exit 0
