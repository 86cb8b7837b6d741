#!/usr/bin/env bash
# The setup wizard through the host for every analysis kind that has a setup: new setups
# of the DC, transient, linear network and TV noise kinds (a kind changed after Back, a
# disabled analysis, refusals and cancels), edits of existing setups through their pages
# and the cover page, the setup list and the Analysis folder, undo and redo of the adds and
# edits, and the project saved and reopened.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
setup-wizard Amp 'select 3007=DC Analysis; click 12324; click 12325'
setup-wizard Amp 'select 3007=Transient Analysis; text 3009=Tran; check 3006=1; click 12324; click 12325'
setup-wizard Amp 'select 3007=Linear Network Analysis; click 12324; text 1336=0,1=LINC 1GHz 2GHz 11; click 12325'
setup-wizard Amp 'select 3007=TV Noise Analysis; click 12324; click 12323; select 3007=DC Analysis; click 12324; click 2'
setup-wizard Amp 'select 3007=DC Analysis; click 12324; click 12323; select 3007=TV Noise Analysis; click 12324; click 12325; click 1123; click 12325' 'dialog 225: select 1144=F; click 1147; text 1154=1GHz; click 1159; click 1'
setup-wizard Amp 'text 3009=; click 12324; click 2'
setup-wizard Amp 'text 3009=tran; click 12324; click 2'
setup-wizard Amp 'select 3007=Oscillator Resonant Frequency Search; click 12324; click 2'
setup-list Amp
analysis-folder Amp
setup-wizard-edit Amp LNA 'click 12323; text 3009=Lin; click 12324; click 12325'
setup-wizard-edit Amp Tran 'click 12325'
setup-wizard-edit Amp DC 'click 12323; text 3009=dc; check 3006=1; click 12324; click 2'
analysis-folder Amp
undo Amp
undo Amp
undo Amp
redo Amp
redo Amp
redo Amp
setup-list Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "each kind added under its proposed or typed name" \
  test "$(grep -c "^added '\(DC\|Tran\|LNA\|TVNoise\)'$" out.txt)" -eq 4
check "four wizards and two edits finish" test "$(grep -c '^  dialog 3010 Finish' out.txt)" -eq 6
check "cancels and refusals add nothing" test "$(grep -c '^cancelled' out.txt)" -eq 5
check "an empty name beeps" holds out.txt $'cancelled\n  dialog 3010 Cancel\n    beep\n'
check "a taken name in other letter case is refused" \
  holds out.txt $'  dialog 3010 Cancel\n    box: This setup name has already been used. Please try another one.\n'
check "the kinds' statements" \
  holds out.txt $'SimSetup \'DC\':.DC\nSimSetup \'Tran\':.TRAN 0.1ns 10ns\nSimSetup \'LNA\':.LNA LIN 11'
check "the kind changed after Back is the one added" grep -q "^SimSetup 'TVNoise':.TV_NOISE" out.txt
check "the Analysis folder lists them" holds out.txt $'Analysis\n  DC\n  Tran\n  LNA\n  TVNoise\n'
check "the cover page renames in an edit; each Finish prints the statement; a Finish left as it opened is no edit" \
  holds out.txt $'edited \'Lin\'\n  dialog 3010 Finish\n  statement: .LNA LIN 11 1000000000 2000000000 + FLAG=\'LNA\'\nunchanged \'Tran\''
check "a cancelled edit keeps the name" holds out.txt $'Analysis\n  DC\n  Tran\n  Lin\n  TVNoise\n'
# Finish on Tran's page left as it opened is no edit: nothing to undo.
check "undo and redo of edits and adds" \
  holds out.txt $'undo Edit DataBlock\nundo Add Data Block\nundo Add Data Block\nredo Add Data Block\nredo Add Data Block\nredo Edit DataBlock\n'
check "the redone rename stays" test "$(grep -c "^SimSetup 'Lin'" out.txt)" -eq 1
check "the disabled analysis is saved disabled" \
  test "$(grep -c 'AnalysisEnabled=0' p.tvproj)" -eq 1 -a "$(grep -c 'AnalysisEnabled=1' p.tvproj)" -eq 3

# Reopened, the setups are there and edit again; a reopened project saves unchanged.
printf "setup-wizard-edit Amp TVNoise 'click 12323; text 3009=Noise; click 12324; click 12325'\nanalysis-folder Amp\n" > edit.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj edit.txt > out2.txt 2>&1
check "reopened setup edits" holds out2.txt $'Analysis\n  DC\n  Tran\n  Lin\n  Noise\n'
printf 'save\n' > save.txt
cp p.tvproj r.tvproj
"$host" design r.tvproj save.txt > /dev/null 2>&1
cp r.tvproj s.tvproj
"$host" design s.tvproj save.txt > /dev/null 2>&1
check "reopen, save, reopen, save is identical" cmp -s r.tvproj s.tvproj
finish
