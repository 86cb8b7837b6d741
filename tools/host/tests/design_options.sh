#!/usr/bin/env bash
# A design instance through the host: its main menu with the host's items merged in, the
# circuit options dialog on the project's active instance changing the design's settings
# with undo and redo and the script commands they record, and the DC display options that
# a project keeps through save and reopen.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > menu.txt <<'S'
new-design Amp
design-menu Amp
S
"$host" design p.tvproj menu.txt > menu.out 2>&1
check "menu script runs" grep -qx "design 'Amp' created" menu.out
check "menu title" grep -qx 'popup &Tarvic Circuit' menu.out
# The host's items go in front of the separator above "Bro&wse Netlist", the tuning menu
# after "Analy&ze", the optimisation results after "&Import Solution...".
check "host items before the separator" bash -c "grep -A3 'item 60001' menu.out | tr -s ' ' | paste -sd'|' | grep -qx ' item 60001 Design &Variables...| item 60002 &Validation Check| -| item 34410 Bro&wse Netlist'"
check "tuning after Analyze" bash -c "grep -A1 'item 38454' menu.out | grep -q 'item 60003 &Tuning...'"
check "results after Import" bash -c "grep -A1 'item 38456' menu.out | grep -q 'item 60004 Optimization &Results...'"
check "one command target" grep -qx 'served by 1 command target' menu.out

cat > options.txt <<'S'
new-design Amp
options Amp 'check 1176=1; text 1179=Fourier Integration; check 1180=1; click 1'
script Amp
options Amp 'click 2'
save
undo Amp
options Amp 'click 2'
undo Amp
undo Amp
options Amp 'click 2'
redo Amp
redo Amp
redo Amp
options Amp 'click 2'
S
rm -f p.tvproj
"$host" design p.tvproj options.txt > options.out 2>&1
check "options script runs" grep -qx 'project saved: p.tvproj' options.out
check "dialog titled by the design" grep -q 'dialog 516 "Tarvic Options : Amp" OK' options.out
check "three commands recorded" bash -c "grep '^script' options.out | paste -sd'|' | grep -qx 'script UseCircuitSparameterDefinition true|script IntegrationType 1, 0|script RunERCBeforeSimulation true'"
check "settings after OK" bash -c "grep 'opened with' options.out | sed -n 2p | grep -q \"sparam=1 method='Fourier Integration' erc=1\""
check "undo of run-ERC" bash -c "grep -x 'undo RunERCBeforeSimulation' options.out >/dev/null && grep 'opened with' options.out | sed -n 3p | grep -q \"sparam=1 method='Fourier Integration' erc=0\""
check "undo of all three" bash -c "grep 'opened with' options.out | sed -n 4p | grep -q \"sparam=0 method='FFT' erc=0\""
check "redo of all three" bash -c "grep 'opened with' options.out | sed -n 5p | grep -q \"sparam=1 method='Fourier Integration' erc=1\""
check "saved settings" bash -c "grep -q 'SParamCircuitDef=true' p.tvproj && grep -q \"IntegrationMethod='Fourier Integration'\" p.tvproj"

# The DC display options of an instance survive save and reopen, and a reopened project
# saves to the same text.
sed -e 's/UseDefault=true/UseDefault=false/' -e 's/Current(true, 16711807u, 3)/Current(false, 255u, 5)/' \
    -e "s/Font('Arial', 'Regular', 8)/Font('Courier', 'Bold', 11)/" \
    -e "s/Other(\(true\|false\), true, false, '')/Other(false, false, true, 'DC1')/" \
    -e "s/Sweeps()/Sweeps('Vdd', '3.3')/" p.tvproj > q.tvproj
check "edited options in the project" grep -q "Sweeps('Vdd', '3.3')" q.tvproj
printf 'save\n' > save.txt
"$host" design q.tvproj save.txt > /dev/null 2>&1
check "options kept" bash -c "grep -q 'UseDefault=false' q.tvproj && grep -q 'Current(false, 255u, 5)' q.tvproj && grep -q \"Font('Courier', 'Bold', 11)\" q.tvproj && grep -q \"Other(false, false, true, 'DC1')\" q.tvproj && grep -q \"Sweeps('Vdd', '3.3')\" q.tvproj"
cp q.tvproj first.tvproj
"$host" design q.tvproj save.txt > /dev/null 2>&1
check "write, read, write gives the same text" cmp -s q.tvproj first.tvproj

finish
