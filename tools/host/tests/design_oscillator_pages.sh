#!/usr/bin/env bash
# The one-tone and N-tone oscillator pages of the setup wizard played by UI scripts, the
# tone editor as a dialog of its own ('dialog 518: ...'): a harmonic number of 0 refused,
# an initial guess that is no value returned to the stored one, the noise switch bringing
# its "FNoi" row into the grid and taking it out again, the oscillator and driven tone sets
# edited; the netlist statement of each setup, and the setups saved and reopened. A step
# refused leaves its setup as it was; the same step without what was refused is taken.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Osc
refused setup-wizard Osc 'select 3007=Oscillator Analysis; select 3013=1-Tone; text 3009=One; click 12324; text 1343=0; focus 1168; text 1343=9; text 1168=2GHz+; focus 1343; click 1373; text 1224=2; text 1336=0,1=LIN 1kHz 3kHz 1kHz; click 12325'
setup-wizard Osc 'select 3007=Oscillator Analysis; select 3013=1-Tone; text 3009=One; click 12324; text 1343=9; click 1373; text 1224=2; text 1336=0,1=LIN 1kHz 3kHz 1kHz; click 12325'
setup-wizard-edit Osc One 'text 1168=2.5GHz; click 1373; click 12325'
setup-wizard Osc 'select 3007=Oscillator Analysis; select 3013=N-Tone; text 3009=Two; click 12324; click 1254; click 1237; click 12325' 'dialog 518: text 2136=0,1=1.2GHz; text 2136=0,2=5; click 1' 'dialog 518: text 1163=2; text 2136=1,1=2GHz; text 2136=1,2=3; click 1'
refused setup-wizard-edit Osc Two 'click 1373; text 1224=0; click 1237; text 1224=3; text 1336=0,1=10kHz; click 1237; click 12325' 'dialog 518: text 1163=1; click 1'
setup-wizard-edit Osc Two 'click 1373; text 1224=3; text 1336=0,1=10kHz; click 1237; click 12325' 'dialog 518: text 1163=1; click 1'
setup-netlist Osc Two
setup-wizard-edit Osc Two 'click 1254; click 2' 'dialog 518: text 1163=4; click 1'
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "harmonic number 0 and a guess that is no value refused, noise with its sweep" \
  holds out.txt $'added \'One\'\n  dialog 3010 Finish\n    sets 1168 -> TONES\n    sets 1343 -> MAXK\n    problem: control 1168 did not take the action\n    box: Invalid data found.\n    box: Invalid data found.\n  statement: .OSC MAXK=9  + TONES=1000000000 + HARMONIC_NUMBER=2  + 1000 3000 1000\n'
check "noise off takes the noise frequency out" \
  holds out.txt $'edited \'One\'\n  dialog 3010 Finish\n    sets 1168 -> TONES\n  statement: .OSC MAXK=9  + TONES=2500000000\n'
check "oscillator tone, then the driven tones" \
  holds out.txt $'added \'Two\'\n  dialog 518 OK\n  dialog 518 OK\n  dialog 3010 Finish\n  statement: .OSC + MAXK=[5,7,3] + TONES=[1200000000 1000000000 2000000000]\n'
check "noise harmonic 0 refused; one driven tone left; the noise sweep" \
  holds out.txt $'edited \'Two\'\n  dialog 518 OK\n  dialog 3010 Finish\n    problem: control 1237 did not take the action\n    box: Invalid data found.\n  statement: .OSC + MAXK=[5,7] + TONES=[1200000000 1000000000] + HARMONIC_NUMBER=3  + POI 1 10000\n'
check "the N-tone netlist" \
  holds out.txt $'.OSC\n+ MAXK=[5,7]\n+ TONES=[1200000000 1000000000]\n+ HARMONIC_NUMBER=3 \n+ POI 1 10000\n\n.end\n'
check "Cancel keeps the setup" holds out.txt $'cancelled\n  dialog 518 OK\n  dialog 3010 Cancel\n'
check "saved one-tone setup" grep -q "OscillatorData(9, '2.5GHz', false, 2)" p.tvproj
check "saved N-tone setup" grep -q "OscillatorNtoneData(1, 1, true, 3)" p.tvproj
check "saved driven tone set" grep -q "'RF1', '7'" p.tvproj

# Reopened, the N-tone page shows the stored sets and the noise row, and Finish changes
# nothing.
printf '%s\n' "setup-wizard-edit Osc Two 'click 12325'" save > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened and finished unchanged" \
  holds out2.txt $'statement: .OSC + MAXK=[5,7] + TONES=[1200000000 1000000000] + HARMONIC_NUMBER=3  + POI 1 10000\n'
finish
