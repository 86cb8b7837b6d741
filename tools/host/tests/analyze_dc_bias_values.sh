#!/usr/bin/env bash
# The values "Show DC bias" puts on the schematic, printed from the labels the schematic holds
# for the instance: the node voltages by net and the branch currents by key, as the engine's
# job wrote them. A quantity the results do not hold gets no label; a DC setup swept over a
# variable shows the point the display settings choose; the display settings choose voltages
# or currents and their precision; a run that fails shows no values. The sample amplifier
# shows the values of its sample job.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
samples="$here/../samples"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 in
place-port Amp P2 out
place-source Amp V1 vdc vdd 0
add-dc Amp OP 'vdd=LIN 0 1 0.5'
save
S
"$host" design p.tvproj build.txt > /dev/null 2>&1
check "project made" grep -q "Other(true, true, false, '')" p.tvproj

# Display settings of the instance (not the defaults): sed expressions on the saved ones.
settings() { # file, sed expression...
  local out="$1"; shift
  local args=(-e 's/UseDefault=true/UseDefault=false/')
  for e in "$@"; do args+=(-e "$e"); done
  sed "${args[@]}" p.tvproj > "$out"
}
every="s/Other(true, true, false, '')/Other(false, true, false, '')/"

# The temporary setup's operating point: a current in each of the engine's name forms (a
# branch, a source pin); V(vdd) and I(P2) are offered but not in the results.
cat > dc.job <<'J'
result
  analysis DC
  voltage in real constant 0.5
  voltage out real constant 2.25
  current "(P1)" real constant -0.001
  current "p(V1)" real constant 0.0125
end
done 0
J
settings all.tvproj "$every"
"$host" --engine-script dc.job analyze all.tvproj Amp bias > out.txt 2> err.txt
check "runs" test $? -eq 0
check "the temporary setup's run" grep -qx "info: Run 1: simulation of setup '_bias_' of 'Amp' completed." out.txt
check "values after the display line" holds out.txt $'Show DC bias on Amp: shown\nbias values of Amp:\n'
check "node voltages by net" holds out.txt $'  node voltage in: 500mV\n  node voltage out: 2.25V\n'
check "branch current of the port" grep -qx "  branch current I,P1,: -1mA" out.txt
check "source current at its pin" grep -qx "  branch current I,V1,1,: 12.5mA" out.txt
check "no value without a result" bash -c '! grep -q "^  .*\(vdd\|I,P2,\|I,V1,2,\)" out.txt'

# What the display settings choose: the kinds shown and their precision (3 by default); the
# source's current is a component current, shown with the currents alone as well.
cat > prec.job <<'J'
result
  analysis DC
  voltage in real constant 1.23456
  current "p(V1)" real constant 0.000123456
end
done 0
J
while IFS='|' read -r name expression voltages currents; do
  settings "$name.tvproj" "$every" "$expression"
  "$host" --engine-script prec.job analyze "$name.tvproj" Amp bias > out.txt 2> err.txt
  check "$name: runs" test $? -eq 0
  check "$name: voltages" test "$(grep '^  node voltage' out.txt | tr '\n' ';')" = "$voltages"
  check "$name: currents" test "$(grep '^  branch current' out.txt | tr '\n' ';')" = "$currents"
done <<'T'
both|s/x/x/|  node voltage in: 1.23V;|  branch current I,V1,1,: 123uA;
voltages|s/Current(true,/Current(false,/|  node voltage in: 1.23V;|
currents|s/Voltage(true,/Voltage(false,/||  branch current I,V1,1,: 123uA;
precise|s/Voltage(true, 128u, 3)/Voltage(true, 128u, 5)/|  node voltage in: 1.2346V;|  branch current I,V1,1,: 123uA;
T

# The named DC setup swept over vdd: the point of the value the settings choose.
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
settings swept.tvproj "s/Other(true, true, false, '')/Other(false, true, true, 'OP')/" "s/Sweeps()/Sweeps('vdd', '1')/"
"$host" --engine-script swept.job analyze swept.tvproj Amp bias > out.txt 2> err.txt
check "swept: runs" test $? -eq 0
check "swept: the setup's own run" grep -qx "info: Run 1: simulation of setup 'OP' of 'Amp' completed." out.txt
check "swept: the chosen point" holds out.txt $'  node voltage in: 2.1V\n  node voltage out: 9V\n  branch current I,P1,: 4mA\n'

# A run that fails shows no values: without a job script, and with a job that fails.
printf 'result\n  analysis DC\n  voltage in real constant 1\nend\ndone 2\n' > failing.job
for script in none failing.job; do
  args=()
  if [ "$script" != none ]; then args=(--engine-script "$script"); fi
  "$host" "${args[@]}" analyze all.tvproj Amp bias > out.txt 2> err.txt
  check "$script: the failed run fails the command" test $? -eq 1
  check "$script: the run failed" grep -qx "error: Run 1: simulation of setup '_bias_' of 'Amp' failed." out.txt
  check "$script: no values" bash -c '! grep -q "bias values\|node voltage\|branch current" out.txt'
done

# The sample amplifier with its sample job, every output shown through the options dialog.
cp "$samples/sample.tvproj" sample.tvproj
printf "design-command LowNoiseAmp 55512 'check 1173=0; click 1'\nsave\n" > options.txt
"$host" design sample.tvproj options.txt > out.txt 2> err.txt
check "sample: options set" grep -q "Other(false, true, false, '')" sample.tvproj
"$host" --engine-script "$samples/dc-bias.job" analyze sample.tvproj LowNoiseAmp bias > out.txt 2> err.txt
check "sample: runs" test $? -eq 0
check "sample: its values" holds out.txt $'bias values of LowNoiseAmp:\n  node voltage in: 650mV\n  node voltage out: 3.3V\n  branch current I,Port1,: 150uA\n  branch current I,Port2,: -12mA\n'
finish
