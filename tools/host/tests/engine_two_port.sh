#!/usr/bin/env bash
# The sample linear-network job as a user runs it: its two-port result holds the stability
# factors and gains at every frequency and, with its noise line, the noise parameters, so that
# the gain, mismatch and noise circles draw; a malformed noise line ends the job naming its
# line and writes no result file.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
samples="$here/../samples"
. "$here/lib/check.sh"
enter_work_dir

: > amplifier.cir
"$host" --engine-script "$samples/linear-network.job" engine --job amplifier.cir --timeout 60 > out.txt 2> err.txt
check "job done" grep -qx 'done 0' out.txt
"$host" result amplifier.cir_temp.sdf > list.txt 2> err.txt
check "noise offered" grep -q 'All / Noise: .*FMIN .*RN .*GOPT' list.txt
check "gains offered" grep -q 'All / Gain: MSG GMAX UPG GA GP GT' list.txt

"$host" result amplifier.cir_temp.sdf --curve K --domain Sweep > k.txt 2> err.txt
check "K exits 0" test $? -eq 0
check "K at every frequency" grep -qx 'curve K of LNA1, domain Sweep: 10 real values' k.txt
check "K at 1 GHz" grep -qx $'1e+09\t2.31966' k.txt
check "K at 10 GHz" grep -qx $'1e+10\t8.11647' k.txt
"$host" result amplifier.cir_temp.sdf --curve GMAX --domain Sweep > g.txt 2> err.txt
check "GMAX at every frequency" grep -qx 'curve GMAX of LNA1, domain Sweep: 10 real values' g.txt
"$host" result amplifier.cir_temp.sdf --curve FMIN --domain Sweep > f.txt 2> err.txt
check "FMIN as given" grep -qx $'2e+09\t1.24' f.txt
"$host" result amplifier.cir_temp.sdf --curve GOPT --domain Sweep > o.txt 2> err.txt
check "GOPT as given" grep -qx $'5e+09\t0.3\t0.15' o.txt

for name in 'GPCL(gain=3)' 'NC(value=2dB)' 'MCL(gamma=0+j0 gain=3 mismatch=0.8)' 'GACS(gain=10)'; do
    "$host" result amplifier.cir_temp.sdf --circle "$name" --at 2e9 > c.txt 2> err.txt
    check "$name exits 0" test $? -eq 0
    check "$name draws" grep -q '^centre [-0-9.e+]*[-+][0-9.e+-]*j radius 0\.[0-9]*[1-9][0-9]* stability flag false$' c.txt
done

# A noise line the engine refuses: the job fails naming the line, and writes nothing.
grep -v '^done 0$' "$samples/linear-network.job" | sed 's/^  noise .*/  noise constant 0.9 constant 0.25 constant 0.3 0.15/' > bad.job
line=$(grep -n '^  noise' bad.job | cut -d: -f1)
rm -f amplifier.cir_temp.sdf
"$host" --engine-script bad.job engine --job amplifier.cir --timeout 60 > out.txt 2> err.txt
check "bad noise: done 2" grep -qx 'done 2' out.txt
check "bad noise: the line named" grep -q "line $line: FMIN is a noise factor, not below 1 at F=1e+09" out.txt
check "bad noise: no result file" test ! -e amplifier.cir_temp.sdf
finish
