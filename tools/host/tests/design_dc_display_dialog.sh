#!/usr/bin/env bash
# The DC bias display options dialog (55512) played by UI scripts: an existing DC setup swept
# over the supply chosen with one of its values, a font from the font chooser and a colour
# from the colour chooser; the record saved with the project, shown again on reopening, and
# the bias display showing the point at the chosen value. A chooser cancelled changes
# nothing; another DC setup starts with empty values.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

record() { # the saved record of the design's instance
  sed -n "/{ 'DCDisplayOption'/,/} 'DCDisplayOption'/p" "$1"
}

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 in
place-port Amp P2 out
place-source Amp V1 vdc vdd 0
add-dc Amp OP 'vdd=LIN 0 1 0.5'
add-dc Amp Plain 'vdd=2 3'
design-command Amp 55512 'check 1173=0; check 1552=1; select 1216=OP; text 1247=0,1=1; click 1545; click 1549; click 1' 'dialog 30130: select 1136=Courier New; select 1137=Bold; text 1138=10; click 1' 'dialog 30140: text 706=0; text 707=128; text 708=255; click 1'
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the dialog and both choosers end with OK" \
  holds out.txt $'command 55512\n  dialog 30130 OK\n  dialog 30140 OK\n  dialog 333 OK\n'
record p.tvproj > saved.txt
check "not the defaults any more" grep -q "UseDefault=false" saved.txt
check "the chosen font" grep -q "Font('Courier New', 'Bold', 10)" saved.txt
check "the chosen voltage colour" grep -q "Voltage(true, 16744448u, 3)" saved.txt
check "the current colour as it was" grep -q "Current(true, 16711807u, 3)" saved.txt
check "the chosen setup" grep -q "Other(false, true, true, 'OP')" saved.txt
check "the chosen value" grep -q "Sweeps('vdd', '1')" saved.txt

# Reopened: the dialog shows the record again, OK keeps it; a chooser cancelled keeps it too.
cat > reopen.txt <<'S'
design-command Amp 55512 'click 1545; click 1548; click 1' 'dialog 30130: select 1136=Tahoma; click 2' 'dialog 30140: text 706=9; click 2'
save
S
"$host" design p.tvproj reopen.txt > out2.txt 2> err2.txt
check "reopen: runs" test $? -eq 0
check "reopen: choosers cancelled" holds out2.txt $'  dialog 30130 Cancel\n  dialog 30140 Cancel\n  dialog 333 OK\n'
record p.tvproj > again.txt
check "reopen: the record as saved" cmp -s saved.txt again.txt

# The bias display takes its point from OP at the chosen value.
cat > swept.job <<'J'
result
  analysis DC
  sweep vdd values 0 0.5 1
  voltage in real linear 0.1 2
  voltage out real values 7 8 9
  current "(P1)" real linear 0 0.004
end
done 0
J
"$host" --engine-script swept.job analyze p.tvproj Amp bias > out3.txt 2> err3.txt
check "bias: runs" test $? -eq 0
check "bias: the setup's own run" grep -qx "info: Run 1: simulation of setup 'OP' of 'Amp' completed." out3.txt
check "bias: the point at the chosen value" \
  holds out3.txt $'  node voltage in: 2.1V\n  node voltage out: 9V\n  branch current I,P1,: 4mA\n'

# Another DC setup: its values start empty, and only the one chosen is kept.
cat > other.txt <<'S'
design-command Amp 55512 'select 1216=Plain; text 1247=0,1=3; click 1'
save
S
"$host" design p.tvproj other.txt > out4.txt 2> err4.txt
check "other: runs" test $? -eq 0
check "other: the setup and its value" bash -c "grep -q \"Other(false, true, true, 'Plain')\" p.tvproj && grep -q \"Sweeps('vdd', '3')\" p.tvproj"
finish
