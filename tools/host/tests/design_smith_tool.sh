#!/usr/bin/env bash
# The Smith tool on the analysed sample amplifier, as a user drives it: a typed frequency that
# the sweep does not hold is refused, one typed in another unit is taken; on the matching tab
# a start point and a shunt capacitor are drawn on the chart and exported as a new circuit
# design, which the saved project holds. Without results the tool asks for an analysis first.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/sample.tvproj" s.tvproj
printf "design-command LowNoiseAmp 55515\n" > first.txt
"$host" design s.tvproj first.txt > out.txt 2> err.txt
check "not analysed: told to simulate" grep -qx "    box: A simulation must be performed for Smith Tool." out.txt

"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "analysed" test $? -eq 0

cat > smith.txt <<'S'
design-command LowNoiseAmp 55515 'text 1427=50GHz; enter; text 1427=2000MHz; enter; select 1439=Matching; click 1466; text 2929=start 1 -0.5; click 1483; text 2929=place 0 1; click 1469; click 1501'
save
S
"$host" design s.tvproj smith.txt > out.txt 2> err.txt
check "runs" test $? -eq 0
check "the tool closed with OK, every step taken" holds out.txt $'command 55515\n  dialog 262 OK\n    box: Invalid frequency input.\n    box: MatchingNetwork1 : SubCircuit has been inserted in the project tree\n'
check "the new design saved" grep -q "MatchingNetwork1" s.tvproj
finish
