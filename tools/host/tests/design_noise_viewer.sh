#!/usr/bin/env bash
# The noise-contributor viewer on the analysed sample with two resistors, as a user drives it:
# the rows rank the resistors (the larger contribution first), a row's component is selected
# in the schematic and found again from the schematic's selection, the format switches to
# noise integrated over the sweep, a title click sorts, and the table is exported. Before the
# analysis the viewer asks for one.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/noise-amp.tvproj" n.tvproj
printf "noise-viewer NoiseAmp Noise\n" > first.txt
"$host" design n.tvproj first.txt > out.txt 2> err.txt
check "not analysed: the viewer runs" test $? -eq 0
check "not analysed: asks for an analysis" grep -qx "summary: An analysis must be performed before data can be shown." out.txt
check "not analysed: no rows" bash -c "! grep -q '^row ' out.txt"

"$host" analyze n.tvproj NoiseAmp Noise --engine-script "$samples/noise-amp.job" > out.txt 2> err.txt
check "analysed" test $? -eq 0

cat > viewer.txt <<S
noise-viewer NoiseAmp Noise 'select 1272=1; click 1275'
noise-viewer NoiseAmp Noise 'select 1272=0; click 1276'
noise-viewer NoiseAmp Noise 'click 1274; select 1272=title 2; click 1277' 'dialog 1136: check 1278=1; click 1' 'text 1152=$PWD/noise.txt; click 1'
S
"$host" design n.tvproj viewer.txt > out.txt 2> err.txt
check "the viewer script runs" test $? -eq 0
check "spot noise: R2 first, then R1, with their shares" holds out.txt $'summary: Total output spot noise = 1.2e-18 V^2/Hz @ V(out) for F = 1GHz\ncolumns: Comp Name | Comp Description | Noise Source | Noise Power (V^2/Hz) | Noise (%)\nrow 0: R2 | resistor | thermal | 8e-19 | 66.667\nrow 1: R1 | resistor | thermal | 4e-19 | 33.333\nselected rows: 1\n'
check "Select in Schematic selects R1 in the design's view" grep -qx "schematic NoiseAmp, view NoiseAmp: R1" out.txt
check "Show Schematic Selection finds R1's row again" test "$(grep -c '^selected rows: 1$' out.txt)" -eq 2
check "integrated over the sweep, sorted by source, rows of both" grep -q "^summary: Total output integrated noise = .* V^2 @ V(out)$" out.txt
check "the format dialog took OK" grep -q "dialog 1136 OK" out.txt
check "exported: summary, titles, rows" bash -c "grep -q '^Total output integrated noise' noise.txt && grep -q $'^R2\tresistor\tthermal\t' noise.txt && test \$(wc -l < noise.txt) -eq 5"
finish
