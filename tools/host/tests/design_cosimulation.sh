#!/usr/bin/env bash
# A circuit design's co-simulation options through the host: edited by script and through
# the design's command and its dialog, with undo and redo, recorded so that a script can
# replay the edit, written into the netlist as one ".OPTIONS" line and kept by the project.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > edit.txt <<'S'
new-design Amp
cosim-options Amp dc_maxiter=400 gen_resmin=0.0001
cosim-options Amp ts_intmethod=gear
undo Amp
save
S
"$host" design p.tvproj edit.txt > edit.out 2> edit.err
check "edit script runs" test $? -eq 0
check "edited" grep -qx "edited 'CosimulationOptions'" edit.out
check "undo names the command" grep -qx "undo Edit Cosimulation Options" edit.out
printf 'cosim-text Amp\nredo Amp\ncosim-text Amp\n' > text.txt
"$host" design p.tvproj text.txt > net.out 2> net.err
check "line with engine keys" bash -c "head -1 net.out | grep -qx '.OPTIONS dc.max_newton_iterations=400 resmin=0.0001'"
check "nothing to redo after reopening" grep -q "nothing to redo" net.err
check "saved under the option names" grep -q "dc_maxiter=400" p.tvproj

# Redo after reopening has nothing to redo; a new edit replaces the whole set.
cat > more.txt <<'S'
cosim-options Amp
save
S
cp p.tvproj q.tvproj
"$host" design q.tvproj more.txt > more.out 2>&1
printf 'cosim-text Amp\n' > text2.txt
"$host" design q.tvproj text2.txt > net2.out 2>&1
check "no overrides: no line" test ! -s net2.out
check "empty block kept" grep -q "{ 'ModifiedOptions'" q.tvproj

# The design's command 55542 through its dialog (the transient page): Cancel records
# nothing, OK one undoable edit whose script command carries the overrides.
cat > dialog.txt <<'S'
new-design Amp
design-command Amp 55542 'click 2'
design-command Amp 55542 'text 2071=1e-8; text 2075=12; click 1'
script Amp
undo Amp
redo Amp
save
S
"$host" design d.tvproj dialog.txt > dialog.out 2> dialog.err
check "dialog script runs" test $? -eq 0
check "cancelled dialog" bash -c "sed -n 2,3p dialog.out | grep -qx '  dialog 675 Cancel'"
check "one recorded edit" test "$(grep -c '^script DataBlock.EditCosimulationOptions' dialog.out)" -eq 1
check "recorded with its block" grep -q "^script DataBlock.EditCosimulationOptions .*CosimulationOptions" dialog.out
check "undo and redo" grep -qx "redo Edit Cosimulation Options" dialog.out
"$host" design d.tvproj text2.txt > net3.out 2>&1
check "dialog values in the line" grep -qx ".OPTIONS tran.abstol=1e-08 tran.max_newton_iterations=12" net3.out

# Refusals leave the project as it was.
for step in "cosim-options Amp nonsense" "cosim-options Nope dc_maxiter=1" "design-command Amp 99999"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
finish
