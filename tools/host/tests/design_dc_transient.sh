#!/usr/bin/env bash
# DC and transient setups through the host: added and edited by script, listed with their
# statements, saved and reopened unchanged, and the netlist of each printed with its
# statement before the final ".end".
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-dc Amp OP 'vdd=LIN 0 1 0.5'
add-dc Amp Plain
add-transient Amp Tr 0.1ns 10ns
add-transient Amp Empty
add-dc Amp op
setup-list Amp
edit-transient Amp Tr Tr2 1ns 20ns
edit-dc Amp OP OP 'x=1 2'
edit-dc Amp Plain Plain2
undo Amp
setup-list Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "DC with one sweep" grep -qx "SimSetup 'OP':.DC + SWEEP  + vdd 0 1 0.5" out.txt
check "DC without sweeps" grep -qx "SimSetup 'Plain':.DC" out.txt
check "transient statement" grep -qx "SimSetup 'Tr':.TRAN 0.1ns 10ns" out.txt
check "transient without a pair" grep -qx "SimSetup 'Empty':.TRAN" out.txt
check "taken name made unique" grep -qx "added 'op1'" out.txt
check "edit renames and sets the pair" grep -qx "SimSetup 'Tr2':.TRAN 1ns 20ns" out.txt
check "undone edit keeps the name" test "$(grep -c "^SimSetup 'Plain':" out.txt)" -eq 2
check "edit replaces the pair" grep -q "TransientData('1ns', '20ns')$" p.tvproj
check "edit replaces the sweeps" grep -qx "SimSetup 'OP':.DC + SWEEP  + x POI 2 1 2" out.txt
check "saved DC kind" test "$(grep -c 'DataBlockID=15u' p.tvproj)" -eq 3

printf 'setup-list Amp\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened setups" test "$(grep -c '^SimSetup' out2.txt)" -eq 5
check "reopened DC sweep" grep -qx "SimSetup 'OP':.DC + SWEEP  + x POI 2 1 2" out2.txt
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj

"$host" netlist p.tvproj Amp OP > net.txt 2> err.txt
check "DC netlist prints" test $? -eq 0
check "DC piece before the end" holds net.txt $'.DC\n+ SWEEP \n+ x POI 2 1 2\n\n.end\n'
"$host" netlist p.tvproj Amp Tr2 > net.txt 2> err.txt
check "transient netlist prints" test $? -eq 0
check "transient piece before the end" holds net.txt $'.TRAN 1ns 20ns\n\n.end\n'

# A step typed in a unit of another kind is refused in the wizard, and the setup, its
# statement and its stored pair stay as they were.
cat > kinds.txt <<'S'
setup-wizard-edit Amp Tr2 'text 1348=3GHz; click 12325; click 2'
setup-wizard-edit Amp Tr2 'text 1350=1e40; click 12325; click 2'
setup-list Amp
save
S
"$host" design p.tvproj kinds.txt > out4.txt 2> err4.txt
check "a step in GHz refused" holds out4.txt $'  dialog 3010 Cancel\n    box: Invalid unit type.\n'
check "a stop beyond the bounds names them" \
  holds out4.txt $'  dialog 3010 Cancel\n    box: Invalid value range. It should be -1e+30 < Time Stop < 1e+30.\n'
check "the statement as before" grep -qx "SimSetup 'Tr2':.TRAN 1ns 20ns" out4.txt
check "the stored pair as before" grep -q "TransientData('1ns', '20ns')$" p.tvproj
"$host" netlist p.tvproj Amp Tr2 > net.txt 2> err.txt
check "the netlist as before" holds net.txt $'.TRAN 1ns 20ns\n\n.end\n'

printf 'add-transient Amp Odd 1ns\n' > odd.txt
"$host" design p.tvproj odd.txt > out3.txt 2> err3.txt
check "odd pair refused" grep -q "expected pairs of STEP STOP" err3.txt
printf "add-dc Amp Bad 'novalue'\n" > bad.txt
"$host" design p.tvproj bad.txt > out3.txt 2> err3.txt
check "bad sweep refused" grep -q "bad sweep 'novalue'" err3.txt
finish
