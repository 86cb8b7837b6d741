#!/usr/bin/env bash
# A circuit design's option blocks and alter blocks through the host: add, edit, rename and
# remove them in the setup manager with undo and redo, print their ".OPTIONS" lines and
# ".alter" sections, save the project, reopen it and save it again unchanged.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-options Amp Options gen_resmin=1e-6 dc_maxiter=300
add-options Amp Options
add-options Amp Plain
add-alter Amp Alter1 'hot=.temp 100' 'cold=.temp -40'
add-alter Amp Empty
options-text Amp Options 0
options-text Amp Options 2
options-text Amp Plain 0
alter-text Amp Alter1
edit-options Amp Options1 Fast dc_maxiter=50
undo Amp
setup-list Amp
redo Amp
edit-alter Amp Alter1 Alter1 'typ=.temp 25'
undo Amp
setup-rename Amp Alter1 Corners
setup-remove Amp Fast
undo Amp
redo Amp
undo Amp
setup-list Amp
alter-text Amp Corners
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "taken name counts on" grep -q "added 'Options1'" out.txt
# The general group's line first, then the DC group's own line; transient has no override.
check "DC lines in group order" holds out.txt $'.OPTIONS resmin=1e-06\n.OPTIONS dc.max_newton_iterations=300\n.OPTIONS resmin=1e-06\n'
check "undo names the edit" grep -q "undo Edit DataBlock" out.txt
check "undone edit keeps the old name" grep -q "SimSetup 'Options1':" out.txt
check "alterations in order" holds out.txt $'.alter hot\n.temp 100\n.alter cold\n.temp -40\n'
check "undone remove is back" grep -q "SimSetup 'Fast':.OPTIONS dc.max_newton_iterations=50" out.txt
check "rename kept" grep -q "AlterData 'Corners'" out.txt
check "undone alter edit keeps both alterations" test "$(grep -c '^.alter' out.txt)" -eq 4
check "saved options" grep -q "dc_maxiter=50" p.tvproj
check "saved empty alter block" grep -q "Name='Empty'" p.tvproj

printf 'setup-list Amp\noptions-text Amp Fast 0\nalter-text Amp Corners\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened options" grep -q "^.OPTIONS dc.max_newton_iterations=50" out2.txt
check "reopened alterations" grep -q "^.alter cold" out2.txt
check "reopened empty alter block" grep -q "AlterData 'Empty'" out2.txt
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj
check "first save already in reading order" cmp -s p.tvproj q.tvproj

# Refusals: a taken name, an unknown block, a block of the other kind, a bad group, a bad
# override word; the project is unchanged.
for step in "setup-rename Amp Fast options" "setup-remove Amp Nothing" "edit-alter Amp Fast X" \
            "options-text Amp Fast x" "options-text Amp Corners 0" "add-options Amp O nonsense" \
            "alter-text Amp Fast"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
# The edit dialogs played by UI scripts: OK adds or edits, Cancel and a refused taken name
# change nothing and leave no undo step (the undo after them undoes the dialog's edit).
cat > dialogs.txt <<'S'
new-design Amp
dialog-add-options Amp Options 'text 1532=Fast; click 1'
dialog-add-options Amp Options 'click 2'
dialog-add-alter Amp Alter 'click 1'
add-options Amp Slow dc_maxiter=9
dialog-edit Amp Slow 'text 1532=Slower; click 1'
refused dialog-edit Amp Slower 'text 1532=Fast; click 1'
dialog-edit Amp Slower 'text 1532=Other; click 2'
undo Amp
setup-list Amp
redo Amp
setup-list Amp
save
S
"$host" design d.tvproj dialogs.txt > out3.txt 2> err3.txt
check "dialog script runs" test $? -eq 0
check "dialog adds under its name" grep -q "^added 'Fast'" out3.txt
check "alter dialog adds" grep -q "^added 'Alter'" out3.txt
check "cancels and refusals change nothing" test "$(grep -c '^cancelled' out3.txt)" -eq 3
check "undo reaches the dialog's edit" grep -q "SimSetup 'Slow':.OPTIONS dc.max_newton_iterations=9" out3.txt
check "redo renames again" grep -q "SimSetup 'Slower':" out3.txt
check "no block named by a cancelled dialog" bash -c "! grep -q \"'Other'\" d.tvproj"
finish
