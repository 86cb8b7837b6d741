#!/usr/bin/env bash
# A modulation block edited in its dialog from the "Data" folder: a new type within the
# digital group keeps the values both models have, a new name; the edit is one undoable
# command, and the netlist's ".mod" line follows it.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-modulation Amp M1 GSM Butterworth br=2MHz
block-item-edit Amp M1 'select 1302=GMSK; text 1385=M2; click 1'
list Amp
undo Amp
list Amp
redo Amp
block-item-edit Amp M2 'text 1385=M3; click 2'
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "dialog ran and ended with OK" grep -q "dialog 174 OK" out.txt
check "cancelled dialog" grep -q "dialog 174 Cancel" out.txt
check "renamed and retyped" grep -q "modulationsourceblock 'M2': .mod M2 GMSK" out.txt
check "undo restores the block" grep -q "modulationsourceblock 'M1': .mod M1 GSM" out.txt
check "value kept by name" grep -q "br=2MHz" out.txt

"$host" netlist p.tvproj Amp > net.txt 2>&1
check "netlist runs" test $? -eq 0
check "modulation line" grep -q "^\.mod M2 GMSK" net.txt
finish
