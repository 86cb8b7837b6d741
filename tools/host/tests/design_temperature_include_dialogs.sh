#!/usr/bin/env bash
# The temperature and include-netlist dialogs through the design's menu: "Set Temperature"
# adds a block through its dialog and edits it the next time (a value below absolute zero is
# refused, the dialog stays open), "Add Netlist File" adds an include block; each edit is
# one undoable step and reaches the netlist; the step and stop typed are kept as typed.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
design-command Amp 34408 'text 1319=Room; text 1320=40; click 1'
refused design-command Amp 34408 'text 1320=-300; click 1'
design-command Amp 34408 'text 1320=300; select 1561=kel; click 1'
design-command Amp 34422 'text 2160=Models; click 2167; text 2161=models/a.inc; click 1'
list Amp
undo Amp
list Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "temperature dialog shown" grep -q "dialog 184" out.txt
check "below absolute zero refused" grep -q "ERROR: Temperature is less than absolute zero" out.txt
check "edited temperature (300 kelvin)" grep -q "temperatureblock 'Room': .temp 26.85" out.txt
check "include block added" grep -q "includeblock 'Models'" out.txt
check "undo takes the include block back" test "$(grep -c "includeblock 'Models'" out.txt)" -eq 1

"$host" netlist p.tvproj Amp > net.txt 2>&1
check "netlist runs" test $? -eq 0
check "temperature line" grep -q "^\.temp " net.txt

# The step and stop typed are kept as typed through a save and a reopen, as the dialog shows
# them the next time; the netlist's line stays the value's.
printf "design-command Amp 34408 'click 1314; text 1322=2cel; text 1321=(85)cel; click 1'\nsave\n" > sweep.txt
"$host" design p.tvproj sweep.txt > sweep-out.txt 2>&1
check "sweep texts taken" test $? -eq 0
check "sweep texts saved as typed" grep -qF "temperaturedata(1, '300kel', '2cel', '(85)cel')" p.tvproj
printf "design-command Amp 34408 'click 1'\nsave\n" > again.txt
"$host" design p.tvproj again.txt > again-out.txt 2>&1
check "reopened and left as shown, they stay" grep -qF "temperaturedata(1, '300kel', '2cel', '(85)cel')" p.tvproj
"$host" netlist p.tvproj Amp > net2.txt 2>&1
check "netlist line unchanged" cmp -s net.txt net2.txt
finish
