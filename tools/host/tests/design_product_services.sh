#!/usr/bin/env bash
# The product design's services through the host: the ports listed in number order with
# their reference impedances (own impedance, admittance, none), the frequency sweeps the
# host's exporter receives (a sweep over another variable is reported, not exported), and
# the design's instance copied into a new design; bad steps refused.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 in
place-port Amp P2 out
place-port Amp P3 mid
port-impedance Amp P1 75ohm 0ohm
component-prop Amp P3 pnum 4
component-prop Amp P1 pnum 3
component-prop Amp P3 pnum 1
component-prop Amp P2 rz 0
component-prop Amp P2 iz 0
component-prop Amp P2 ry 0.02
component-prop Amp P3 rz 0
component-prop Amp P3 iz 0
port-names Amp
add-lna Amp Lin LNA 'F=LIN 1GHz 2GHz 0.5GHz' '$w=1 2'
add-lna Amp Pts LNA 'F=1GHz 4GHz'
export-sweeps Amp
copy-instance Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "port 1 has no impedance: 50 ohms" grep -q "^P3 50 0$" out.txt
check "port 2 by admittance: 50 ohms" grep -q "^P2 50 0$" out.txt
check "port 3 its own 75 ohms" grep -q "^P1 75 0$" out.txt
check "number order" test "$(grep -E '^P[123] ' out.txt | cut -d' ' -f1 | tr '\n' ' ')" = "P3 P2 P1 "
check "two frequency sweeps exported" grep -q "^2 sweep(s) exported$" out.txt
check "linear sweep with its last frequency" grep -q "^Setup 2000000000 Sweep F LIN 1GHz 2GHz 0.5GHz$" out.txt
check "point sweep" grep -q "^Setup 4000000000 Sweep F 1GHz 4GHz$" out.txt
check "copied with its components" grep -q "^copied Amp into __COPIED__ (3 component(s))$" out.txt

for step in "port-names Amp extra" "export-sweeps" "copy-instance Amp Amp"; do
  printf '%s\n' "$step" > bad.txt
  "$host" design p.tvproj bad.txt > bad-out.txt 2> bad-err.txt
  check "refused: $step" test $? -ne 0
done
finish
