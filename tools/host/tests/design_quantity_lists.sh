#!/usr/bin/env bash
# A solution's report lists printed by the host: a linear network setup with noise and group
# delay on a two-port design offers its categories in the sweep domain, the group delays and
# reflections per port, and classifies every name; a DC setup without sweeps has only the
# index domain; an unknown setup fails.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 in
place-port Amp P2 out
add-lna Amp Lin LNAGN 'F=LIN 1GHz 2GHz 0.5GHz'
add-dc Amp OP
quantities Amp Lin
quantities Amp OP
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "standard report in the sweep domain" holds out.txt $'report type Standard\n  domain Sweep (3)\n'
check "group delays per port pair" holds out.txt $'    category Group Delay: 4\n      GD(P1,P1) real unit 6 dB20\n      GD(P1,P2) real unit 6 dB20\n'
check "reflections per port" holds out.txt $'    category Reflection: 4\n      RHO(P1) complex unit 15 dB20\n'
check "two-port gains in decibels of power" grep -qx "      GT real unit 15 dB10" out.txt
check "noise of two ports" grep -qx "      INoise(P2,P2) complex unit 15 dB20" out.txt
check "S parameters from the network post-processor" grep -qx "      S(P2,P1) complex unit 15 dB20" out.txt
check "every name classified" bash -c '! grep -q unclassified out.txt'
check "DC without sweeps: the index domain" holds out.txt $'  domain Index (9)\n    category Voltage:'

# Asking a setup never asked before for its lists or its catalogue stores nothing: each ask
# between two saves leaves the saved bytes as they were (no empty solution block).
grep -v '^quantities' build.txt > fresh.txt
"$host" design fresh.tvproj fresh.txt > fresh.out 2>&1
check "setups never asked" test $? -eq 0
for ask in "quantities Amp OP" "catalog Amp OP" "quantities Amp Lin" "catalog Amp Lin"; do
  cp fresh.tvproj ask.tvproj
  printf 'save before.tvproj\n%s\nsave after.tvproj\n' "$ask" > ask.txt
  "$host" design ask.tvproj ask.txt > ask.out 2>&1
  check "$ask runs" test $? -eq 0
  check "$ask stores nothing" cmp -s before.tvproj after.tvproj
done
check "a saved setup keeps no empty solution block" bash -c "! grep -q \"{ 'Solution'\" p.tvproj"

printf "quantities Amp Missing\n" > bad.txt
"$host" design p.tvproj bad.txt > bad.out 2> bad.err
check "unknown setup fails" test $? -ne 0
check "unknown setup named" grep -q "no analysis setup named 'Missing'" bad.err
finish
