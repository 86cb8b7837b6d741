#!/usr/bin/env bash
# A circuit design's one-tone harmonic-balance setups through the host: added through the
# setup wizard (played by UI scripts) and by script, edited, renamed and removed with undo
# and redo, saved and reopened, and the netlist of one setup printed.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
design-variable Amp Fc 2GHz
setup-wizard Amp 'text 3009=Main; click 12324; text 1343=5; select 1289=Shooting; click 12325'
setup-wizard Amp 'click 12324; click 12325'
setup-wizard Amp 'text 3009=main; click 12324; click 2'
setup-wizard Amp 'click 12324; text 1168=5GHz; click 2'
add-hb1tone Amp Sweep 9 Fc
setup-list Amp
edit-hb1tone Amp Sweep Swept 3 2GHz HB Yes
setup-wizard-edit Amp Main 'text 1168=3GHz; click 12325'
setup-list Amp
undo Amp
setup-wizard-edit Amp Main 'text 1168=4GHz; click 2'
setup-rename Amp HB1Tone Second
setup-remove Amp Swept
undo Amp
redo Amp
setup-list Amp
analysis-folder Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "wizard adds under the typed name" grep -q "^added 'Main'" out.txt
check "wizard proposes the kind's name" grep -q "^added 'HB1Tone'" out.txt
check "wizard ends with Finish" test "$(grep -c '^  dialog 3010 Finish' out.txt)" -eq 3
check "taken name refused, in any case" \
  holds out.txt $'cancelled\n  dialog 3010 Cancel\n    box: This setup name has already been used. Please try another one.\n'
check "cancels change nothing" test "$(grep -c '^cancelled' out.txt)" -eq 3
check "page fields reach the statement" \
  grep -q "^SimSetup 'Main':.HB MAXK=5  + METHOD=Shooting + AUTO_REFINE_SOLUTION=No + TONES=3000000000" out.txt
check "script edit renames and sets the fields" \
  grep -q "^SimSetup 'Swept':.HB MAXK=3  + METHOD=HB + AUTO_REFINE_SOLUTION=Yes + TONES=2000000000" out.txt
check "expression tone quoted" grep -q "TONES='Fc'" out.txt
check "undo reaches the wizard's edit" grep -q "^undo Edit DataBlock" out.txt
check "undone edit keeps the old tone" \
  grep -q "^SimSetup 'Main':.HB MAXK=5  + METHOD=Shooting + AUTO_REFINE_SOLUTION=No + TONES=1000000000" out.txt
check "rename kept, removed setup gone" \
  grep -q "^SimSetup 'Second':.HB MAXK=7  + METHOD=HB + AUTO_REFINE_SOLUTION=No + TONES=1000000000" out.txt
check "redone remove stays removed" test "$(grep -c "^SimSetup 'Swept'" out.txt)" -eq 1
check "Analysis folder listed" grep -q "^Analysis$" out.txt
check "saved setups" grep -q "HB1ToneData(5, '1GHz', 'Shooting', 'No')" p.tvproj

# Reopened: the setups come back, a saved project saves again unchanged, and the
# netlist of a setup carries its statement before the final ".end".
printf 'setup-list Amp\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened setups" test "$(grep -c '^SimSetup' out2.txt)" -eq 2
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj
"$host" netlist p.tvproj Amp Main > net.txt 2> err.txt
check "setup netlist prints" test $? -eq 0
check "setup piece before the end" \
  holds net.txt $'.HB MAXK=5 \n+ METHOD=Shooting\n+ AUTO_REFINE_SOLUTION=No\n+ TONES=1000000000\n\n.end\n'
check "one end only" test "$(grep -c '^\.end' net.txt)" -eq 1
"$host" netlist p.tvproj Amp > plain.txt 2>&1
check "plain netlist has no analysis" bash -c "! grep -q '^.HB' plain.txt"

# The "Analysis" folder follows the setups: a new setup gains an item, a removed one loses
# it, undo brings it back, a rename shows; reopened, the folder lists the setups again.
cat > folder.txt <<'S'
new-design B
analysis-folder B
setup-wizard B 'text 3009=Main; click 12324; click 12325'
add-hb1tone B Second 5 2GHz
analysis-folder B
setup-remove B Main
analysis-folder B
undo B
setup-rename B Second Third
analysis-folder B
save
S
"$host" design f.tvproj folder.txt > out4.txt 2>&1
check "folder script runs" test $? -eq 0
check "empty folder" holds out4.txt $'design \'B\' created\nAnalysis\nadded'
check "folder gains the new setups" holds out4.txt $'Analysis\n  Main\n  Second\nremoved'
check "folder loses the removed setup" holds out4.txt $'removed \'Main\'\nAnalysis\n  Second\nundo'
check "undo and rename show" test "$(grep -c '^  Main$' out4.txt)" -eq 2 -a "$(grep -c '^  Third$' out4.txt)" -eq 1
printf 'analysis-folder B\n' > list.txt
"$host" design f.tvproj list.txt > out5.txt 2>&1
check "reopened folder lists the setups" holds out5.txt $'Analysis\n  Main\n  Third\n'

# Refusals: an unknown setup, an option block taken for a setup, a bad harmonic number,
# a wizard edit of nothing; the project is unchanged.
if "$host" netlist p.tvproj Amp Nothing > /dev/null 2> err.txt; then
  echo "FAILED: netlist of an unknown setup must fail"; fail=$((fail + 1))
else
  check "unknown setup named" grep -q "no analysis setup named 'Nothing'" err.txt
fi
for step in "add-hb1tone Amp X x 1GHz" "add-hb1tone Amp X 7" "setup-wizard-edit Amp Nothing 'click 12325'" \
            "setup-netlist Amp Opt" "edit-hb1tone Amp Main Second 7 1GHz"; do
  printf 'add-options Amp Opt\n%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
finish
