#!/usr/bin/env bash
# A substrate definition edited in its dialog through the host, played by UI scripts: a
# rename with the kind switched and a field changed commits one edit (block and statement
# printed), undo and redo it; a name another block has and a cancelled edit commit nothing.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-substrate Amp Sub1
add-substrate Amp Other
substrate-dialog Amp Sub1 'text 3023=Board; select 3057=Stripline; text 3060=2; select 3061=mm; text 3047=4.4; click 1'
list Amp
undo Amp
list Amp
redo Amp
list Amp
refused substrate-dialog Amp Board 'text 3023=other; click 1'
substrate-dialog Amp Board 'text 3060=9; click 2'
substrate-dialog Amp Board 'select 3057=Substrate Reference Name; click 1'
list Amp
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the edit ends with OK" grep -q "^  dialog 3026 OK$" out.txt
check "the block as committed" grep -q "Name='Board'" out.txt
check "the stripline's values" grep -qF "Dielectric('2mm', '4.4', '0.0')" out.txt
check "the statement" grep -qF "statement: DataBlock 'Board': .SUB Board SL( + B=2mm Er=4.4 TAND=0.0" out.txt
check "undo brings the microstrip back" grep -qF ".SUB Sub1 MS(" out.txt
check "redo the stripline" test "$(grep -c '.SUB Board SL(' out.txt)" -ge 3
check "a taken name is refused" grep -qF "box: Invalid Name or Name already exists." out.txt
check "refused and cancelled end with Cancel" test "$(grep -c '^  dialog 3026 Cancel$' out.txt)" -eq 2
check "a reference substrate has no statement" grep -q "^DataBlock 'Board':$" out.txt
check "no problems" test "$(grep -c 'problem:' out.txt)" -eq 0
finish
