#!/usr/bin/env bash
# A run's result replaces a good one only when it is the setup's own analysis, by name, and
# fits the design and the setup: a network analysis exactly the design's ports in the design's
# order, a harmonic-balance analysis the setup's tone with at least its harmonics, every value
# of the network data a finite number. Each job below says it succeeded; each run fails with
# message 24002 naming the file and what does not fit, the project and every file of its
# results folder stay as they were and the report shows the earlier values. A good run after
# the refused ones puts its result in place.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
. "$(cd "$(dirname "$0")" && pwd)/lib/refused_run.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# The sample amplifier (ports Port1 and Port2, 91 frequencies) and the mixer (one tone of
# 2.4 GHz, harmonics up to 5), each analysed once with a good result.
cp "$samples/sample.tvproj" s.tvproj
cp "$samples/mixer.tvproj" m.tvproj
lna="$samples/low-noise-amp.job"
hb() { printf 'result\n  analysis HB\n  tone %s %s\n  voltage rf harmonic 1 complex constant 0.5 0\nend\n' "$1" "$2"; }
hb 2.4e9 5 > hb.job
hb 5e9 2 > hb-tone.job
hb 2.4e9 2 > hb-order.job
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$lna" > out.txt 2> err.txt
check "the amplifier analysed" test $? -eq 0
"$host" analyze m.tvproj Mixer LOdrive --engine-script "$PWD/hb.job" > out.txt 2> err.txt
check "the mixer analysed" test $? -eq 0
snapshot_results s s.before
snapshot_results m m.before

# The network jobs: one port, three, others, the two swapped; a value that reads as not a
# number, one that reads as infinite (the first byte of the first S12 stored, 1.5 and 1).
sed -e '/^  port Port2/d' -e '/^  s [12] 2 /d' -e '/^  s 2 1 /d' "$lna" > one.job
sed 's/^  port Port2 75$/  port Port2 75\n  port Port3/' "$lna" > three.job
sed -e 's/^  port Port1 /  port A /' -e 's/^  port Port2 /  port B /' "$lna" > other.job
sed -e 's/^  port Port1 50$/  port Port2 75/;t' -e 's/^  port Port2 75$/  port Port1 50/' "$lna" > swapped.job
grep -v '^done 0$' "$lna" | sed 's/^  s 1 2 .*/  s 1 2 constant 1.5 0/' > nan.job
echo "damage 12812 127" >> nan.job
grep -v '^done 0$' "$lna" | sed 's/^  s 1 2 .*/  s 1 2 constant 1 0/' > inf.job
echo "damage 12812 127" >> inf.job
while IFS='|' read -r what project design setup job problem; do
    check_refused_run "$what" "$project" "$design" "$setup" "$job" "$problem"
done <<CASES
the sample job of another analysis name|s|LowNoiseAmp|LinearFrequency|$samples/linear-network.job|it holds analysis LNA1, the setup reads LNA\.$
one port|s|LowNoiseAmp|LinearFrequency|$PWD/one.job|it holds 1 port, the design has 2\.$
three ports|s|LowNoiseAmp|LinearFrequency|$PWD/three.job|it holds 3 ports, the design has 2\.$
other ports|s|LowNoiseAmp|LinearFrequency|$PWD/other.job|it holds ports A, B, the design has Port1, Port2\.$
the ports swapped|s|LowNoiseAmp|LinearFrequency|$PWD/swapped.job|it numbers its ports Port2, Port1, the design Port1, Port2\.$
a value not a number|s|LowNoiseAmp|LinearFrequency|$PWD/nan.job|its LNA analysis LNA holds a value of S that is not a number\.$
an infinite value|s|LowNoiseAmp|LinearFrequency|$PWD/inf.job|its LNA analysis LNA holds an infinite value of S\.$
another tone|m|Mixer|LOdrive|$PWD/hb-tone.job|its tone 1 is 5 GHz, the setup's is 2.4 GHz\.$
fewer harmonics|m|Mixer|LOdrive|$PWD/hb-order.job|it holds the harmonics of tone 1 up to 2, the setup asks for 5\.$
CASES

# The earlier values stay; a good run then puts its result in place.
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
check "the earlier values reported" grep -qx $'  1e+10\t0.330275-1.10092j' out.txt
"$host" report m.tvproj Mixer LOdrive 'V(rf)' --domain 2 > out.txt 2> err.txt
check "the earlier harmonics reported" grep -qx "curve V(rf) (6 points)" out.txt
check "the earlier tone reported" grep -qx $'  2.4e+09\t1+0j' out.txt
sed 's/^  s 2 1 pole 4 3e9$/  s 2 1 pole 2 3e9/' "$lna" > good.job
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$PWD/good.job" > out.txt 2> err.txt
check "a good run after: succeeds" test $? -eq 0
check "a good run after: saved" grep -qx "project saved: s.tvproj" out.txt
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
check "a good run after: its values reported" grep -qx $'  1e+10\t0.165138-0.550459j' out.txt
finish
