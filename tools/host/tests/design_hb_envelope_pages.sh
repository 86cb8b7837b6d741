#!/usr/bin/env bash
# The one-tone, N-tone and envelope pages of the setup wizard played by UI scripts, the tone
# editor as a dialog of its own ('dialog 518: ...'): tones added and their highest harmonics
# typed (a 0 refused), Method off from two tones on, the envelope's start time never edited,
# a stored highest harmonic kept through the editor, the one-tone page refusing a harmonic
# number of 0 and a tone that is no value; the netlist statement of each setup; the
# envelope's time fields refusing variables and empty texts by their names. A step with an
# action no control took fails (`refused`), its dialogs played all the same, and leaves the
# design as it was; the same step without that action is taken.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Mix
refused setup-wizard Mix 'select 3007=Harmonic Balance; select 3013=N-Tone; text 3009=Two; click 12324; click 1236; select 1289=Shooting; text 1290=0.01; click 12325' 'dialog 518: text 1163=3; text 2136=1,1=1.1GHz; text 2136=1,2=5; text 2136=2,2=0; text 2136=2,2=3; click 1'
setup-wizard Mix 'select 3007=Harmonic Balance; select 3013=N-Tone; text 3009=Two; click 12324; click 1236; text 1290=0.01; click 12325' 'dialog 518: text 1163=3; text 2136=1,1=1.1GHz; text 2136=1,2=5; text 2136=2,2=3; click 1'
setup-netlist Mix Two
refused setup-wizard Mix 'select 3007=Envelope Analysis; text 3009=Env; click 12324; text 1279=5; select 1350=ns; text 1280=100; select 1351=ps; text 1281=10; select 1283=bdf2; text 1282=5MHz; click 1236; click 12325' 'dialog 518: text 1163=2; text 2136=1,2=5; click 1'
setup-wizard Mix 'select 3007=Envelope Analysis; text 3009=Env; click 12324; select 1350=ns; text 1280=100; select 1351=ps; text 1281=10; select 1283=bdf2; text 1282=5MHz; click 1236; click 12325' 'dialog 518: text 1163=2; text 2136=1,2=5; click 1'
setup-netlist Mix Env
setup-wizard-edit Mix Env 'click 1236; click 12325' 'dialog 518: text 2136=1,1=2GHz; click 1'
setup-netlist Mix Env
refused setup-wizard Mix 'select 3007=Harmonic Balance; select 3013=1-Tone; text 3009=One; click 12324; text 1343=0; focus 1168; text 1343=9; text 1168=2GHz+; click 12325; text 1168=2.5GHz; select 1289=Shooting; click 12325'
setup-wizard Mix 'select 3007=Harmonic Balance; select 3013=1-Tone; text 3009=One; click 12324; text 1343=9; text 1168=2.5GHz; select 1289=Shooting; click 12325'
setup-netlist Mix One
refused setup-wizard-edit Mix Env 'text 1280=2*x; focus 1281; text 1280=; focus 1281; click 2'
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the tone editor took three tones and refused a highest harmonic of 0" \
  holds out.txt $'added \'Two\'\n  dialog 518 OK\n    problem: control 2136 did not take the action\n  dialog 3010 Finish\n    problem: control 1289 did not take the action\n    box: Invalid data found.\n'
check "three tones: trim tolerance, no method" \
  holds out.txt $'.HB MAXK=[7,5,3] \n+ AUTO_REFINE_SOLUTION=No\n+ TRIM_TOL=0.01\n+ TONES=[1000000000 1100000000 1000000000]\n'
check "the start time is not edited" \
  holds out.txt $'added \'Env\'\n  dialog 518 OK\n  dialog 3010 Finish\n    problem: control 1279 did not take the action\n'
check "the envelope statement" \
  holds out.txt $'.HB\n+ MAXK=[7,5] \n+ TONES=[1000000000 1000000000] \n+ STOP=1e-07\n+ STEP=1e-11\n+ MODULATIONBW=5MHz\n+ ENVMETHOD=bdf2\n'
check "the stored highest harmonic of 5 kept through the editor" \
  holds out.txt $'+ MAXK=[7,5] \n+ TONES=[1000000000 2000000000] \n'
check "harmonic number 0 and a tone that is no value refused, then finished" \
  holds out.txt $'added \'One\'\n  dialog 3010 Finish\n    sets 1168 -> TONES\n    sets 1343 -> MAXK\n    problem: control 1168 did not take the action\n    box: Invalid data found.\n    box: Invalid data found.\n'
check "the one-tone statement" holds out.txt $'.HB MAXK=9 \n+ METHOD=Shooting\n+ AUTO_REFINE_SOLUTION=No\n+ TONES=2500000000\n'
check "time fields take plain numbers only and are not empty" \
  holds out.txt $'  dialog 3010 Cancel\n    problem: control 1281 did not take the action\n    problem: control 1281 did not take the action\n    box: Wrong expression in \'Time Stop\'.\nInvalid value, only a number is accepted. \n    box: \'Time Stop\' is empty.\n'
check "the envelope start is saved as it was" grep -q "EnvelopeData(.*'0'" p.tvproj

# A stop time in MHz and a tone in ns are refused, whatever the wizard does next; the
# setups and their statements stay as they were.
cp p.tvproj before.tvproj
cat > kinds.txt <<'S'
setup-wizard-edit Mix Env 'text 1280=100MHz; click 12325; click 2'
setup-wizard-edit Mix One 'text 1168=2ns; click 12325; click 2'
save
setup-netlist Mix Env
setup-netlist Mix One
S
"$host" design p.tvproj kinds.txt > out2.txt 2> err2.txt
check "kinds: script runs" test $? -eq 0
check "a stop time in MHz and a tone in ns refused at Finish" \
  holds out2.txt $'cancelled\n  dialog 3010 Cancel\n    box: Invalid unit type.\ncancelled\n  dialog 3010 Cancel\n    box: Invalid unit type.\n'
check "the envelope statement as before" \
  holds out2.txt $'+ MAXK=[7,5] \n+ TONES=[1000000000 2000000000] \n+ STOP=1e-07\n'
check "the one-tone statement as before" holds out2.txt $'+ TONES=2500000000\n'
check "the project as before" cmp -s before.tvproj p.tvproj
finish
