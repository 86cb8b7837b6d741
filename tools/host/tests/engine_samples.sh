#!/usr/bin/env bash
# The sample job scripts run as a user would run them: the engine writes a result file that
# the module lists, and logs every step; the linear-network file gives its S parameters and
# design circles, the harmonic-balance file its spectrum and its harmonics over the input power.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
samples="$here/../samples"
. "$here/lib/check.sh"
enter_work_dir

run() { # sample: runs its job on an empty netlist and lists the result file
  : > amplifier.cir
  "$host" --engine-script "$samples/$1.job" engine --job amplifier.cir --timeout 60 > out.txt 2> err.txt
  check "$1 job done" grep -qx 'done 0' out.txt
  check "$1 file written" grep -q 'written: [0-9]* bytes' amplifier.cir.log
  "$host" result amplifier.cir_temp.sdf > list.txt 2> err.txt
  check "$1 listed" grep -qx 'analyses: 1' list.txt
}

run linear-network
check "linear network analysis" grep -qx 'analysis 0 type "LNA": LNA1' list.txt
check "S parameters catalogued" grep -q 'S Parameter: S11 S12 S21 S22' list.txt
check "transfer-function outputs catalogued" grep -q 'Voltage: V(out) V(in)' list.txt
"$host" result amplifier.cir_temp.sdf --network 'S(2,1)' > s21.txt 2> err.txt
check "S(2,1) exits 0" test $? -eq 0
check "S(2,1) heading" grep -qx 'network S(2,1) of LNA1: 2 ports, 10 frequencies' s21.txt
check "S(2,1) = 4 / (1 + j) at the pole" grep -qx "$(printf '3000000000\t2\t-2')" s21.txt
check "S(2,1) at 1 GHz" grep -qx "$(printf '1000000000\t3.6\t-1.2')" s21.txt
"$host" result amplifier.cir_temp.sdf --network 'S(1,1)' > s11.txt 2> err.txt
check "S(1,1) constant" test "$(grep -c "$(printf '\t0.2\t-0.1$')" s11.txt)" -eq 10
"$host" result amplifier.cir_temp.sdf --circle KCL --at 2e9 > kcl.txt 2> err.txt
check "stability circle exits 0" test $? -eq 0
check "stability circle" grep -q '^centre .* radius .* stability flag \(true\|false\)$' kcl.txt

run harmonic-balance
check "harmonic-balance analysis" grep -qx 'analysis 0 type "HB": HB1Tone1' list.txt
check "swept over the input power" grep -qx '  sweep Pin: 5 values: -20 -15 -10 -5 0' list.txt
"$host" result amplifier.cir_temp.sdf --curve 'V(out)' --domain Spectral > spec.txt 2> err.txt
check "spectrum exits 0" test $? -eq 0
check "spectrum heading" grep -qx 'curve V(out) of HB1Tone1, domain Spectral: 4 complex values' spec.txt
check "spectrum at the first input power" grep -qx 'at Pin=-20' spec.txt
check "spectrum: DC, then the harmonics doubled" holds spec.txt "$(printf '0\t5\t0\n1e+09\t0.8\t0\n2e+09\t0.08\t0\n3e+09\t0.02\t-0.02\n')"
"$host" result amplifier.cir_temp.sdf --curve 'V(out)<F1>' --domain Sweep > f1.txt 2> err.txt
check "fundamental over the input power exits 0" test $? -eq 0
check "fundamental over the input power" holds f1.txt "$(printf '%s\n' '-20	0.8	0' '-15	1.6	0' '-10	2.4	0' '-5	3.2	0' '0	4	0')"

finish
