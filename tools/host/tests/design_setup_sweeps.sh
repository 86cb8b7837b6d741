#!/usr/bin/env bash
# Sweeps of an analysis setup edited in the setup wizard's grid: the sweep editor opened by
# Add and Edit runs on UI scripts of its own; rows typed into, synced, refused a sync,
# removed; the setup's sweeps and their netlist lines after each wizard, and the project
# saved and reopened with them.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
setup-wizard Amp 'select 3007=Linear Network Analysis; click 12324; click 1123; click 1123; click 12325' 'dialog 225: select 1144=F; click 1149; text 1154=1; select 1383=GHz; text 1155=2; select 1375=GHz; text 1163=11; click 1159; click 1' 'dialog 225: select 1144=Temp; click 1147; text 1154=25; click 1159; text 1154=50; click 1159; click 1'
setup-sweeps Amp LNA
setup-wizard-edit Amp LNA 'select 1336=0; click 1186; select 1336=0,1; click 1125; click 12325' 'dialog 225: click 1148; text 1154=3; select 1383=GHz; text 1155=4; select 1375=GHz; text 1156=0.5; select 1376=GHz; click 1159; click 1'
setup-sweeps Amp LNA
setup-wizard-edit Amp LNA 'text 1336=1,1=LINC 0 100 14; select 1336=0,1; click 1125; click 12325'
setup-sweeps Amp LNA
setup-wizard-edit Amp LNA 'select 1336=0; click 1124; click 1123; click 2' 'dialog 225: select 1144=Temp; click 2'
setup-sweeps Amp LNA
setup-wizard-edit Amp LNA 'select 1336=1; click 1125; select 1336=1; click 1124; text 1336=0,1=LIN 0dB 10dB 1dB; click 12325'
setup-sweeps Amp LNA
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "two editor runs from Add, then the wizard" \
  holds out.txt $'added \'LNA\'\n  dialog 225 OK\n  dialog 225 OK\n  dialog 3010 Finish\n'
check "the added sweeps and their lines" \
  holds out.txt $'  F = LINC 1GHz 2GHz 11\n  Temp = 25cel 50cel\n+ F LIN 11 1000000000 2000000000\n+ Temp POI 2 25 50\n'
check "Edit appends a segment; a sync of 14 and 2 points is refused; Finish warns of the segments" \
  holds out.txt $'  dialog 3010 Finish\n    box: To do sync sweep, all sync sweeps must be same number of points.\n    message: warning 24000/24000: F\n  statement: .LNA  POI 14'
check "a typed cell and a sync of equal counts" \
  holds out.txt $'  F = LINC 1GHz 2GHz 11 LIN 3GHz 4GHz 0.5GHz (sync 1)\n  Temp = LINC 0 100 14 (sync 1)\n'
check "removing a synced group keeps the fixed F row (a beep); a cancelled wizard keeps the sweeps" \
  holds out.txt $'cancelled\n  dialog 225 Cancel\n  dialog 3010 Cancel\n    beep\n  F = LINC 1GHz 2GHz 11 LIN 3GHz 4GHz 0.5GHz (sync 1)\n'
check "un-synced, one row removed and dB values typed into the other" \
  holds out.txt $'  dialog 3010 Finish\n  statement: .LNA 0 10 1 + FLAG=\'LNA\'\n  F = LIN 0 10 1\n+ F 0 10 1\n'

printf 'setup-sweeps Amp LNA\n' > show.txt
"$host" design p.tvproj show.txt > out2.txt 2>&1
check "reopened with its sweeps" holds out2.txt $'  F = LIN 0 10 1\n'

# Values typed with a unit of another kind than the variable's: a temperature of 3GHz, a
# frequency start of 1ns and a temperature step of 5cel are refused at Add, and nothing of
# them reaches the setup.
cat > kinds.txt <<'S'
setup-wizard-edit Amp LNA 'click 1123; click 1123; click 1123; click 2' 'dialog 225: select 1144=Temp; click 1147; text 1154=3GHz; click 1159; click 2' 'dialog 225: select 1144=F; click 1149; text 1154=1ns; text 1155=2; select 1375=GHz; text 1163=11; click 1159; click 2' 'dialog 225: select 1144=Temp; click 1148; text 1154=25; text 1155=50; text 1156=5cel; click 1159; click 2'
save
setup-sweeps Amp LNA
S
"$host" design p.tvproj kinds.txt > out3.txt 2>&1
check "units of another kind refused at Add, one box each" \
  holds out3.txt $'  dialog 225 Cancel\n  dialog 225 Cancel\n  dialog 225 Cancel\n  dialog 3010 Cancel\n    box: Invalid unit type.\n    box: Invalid unit type.\n    box: Invalid unit type.\n'
"$host" design p.tvproj show.txt > out4.txt 2>&1
check "the sweeps and their lines as before" cmp -s out2.txt out4.txt
finish
