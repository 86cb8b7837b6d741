#!/usr/bin/env bash
# Curves of harmonic-balance, time-varying noise and transfer-function result files printed
# through the module: the spectrum, time waveform and transducer gain of a two-tone analysis,
# the conversion gain and noise figure of a noise analysis along its spot frequencies, a
# transfer function of one input and sideband, and a time waveform read through a nested
# operating point; names that are no quantity are reported with a non-zero exit.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/../../../soldata/fuzz/seeds/solution_load"
hb="$seeds/harmonic_balance.sdf"
tv="$seeds/tv_noise.sdf"
pxf="$seeds/transfer_function.sdf"
. "$here/lib/check.sh"
enter_work_dir

# Two tones F1 = 2 MHz and F2 = 1 MHz: V(out) is 0.25 at DC, 1+0.5j at F2, 0.5-1j at F1.
"$host" result "$hb" --curve 'V(out)' --domain Spectral > spec.txt 2> err.txt
check "spectrum exits 0" test $? -eq 0
check "spectrum heading" grep -qx 'curve V(out) of HB, domain Spectral: 4 complex values' spec.txt
check "DC line as stored" grep -qx "$(printf '0\t0.25\t0')" spec.txt
check "F2 line doubled" grep -qx "$(printf '1e+06\t2\t1')" spec.txt
check "F1 line doubled" grep -qx "$(printf '2e+06\t1\t-2')" spec.txt

"$host" result "$hb" --curve 'V(out)' > time.txt 2> err.txt
check "waveform exits 0" test $? -eq 0
check "waveform heading" grep -q '^curve V(out) of HB, domain Time: [0-9]* real values$' time.txt
check "waveform at t = 0 sums the harmonics" grep -qx "$(printf '0\t3.25')" time.txt
check "one period of 1 MHz" test "$(tail -n 1 time.txt | cut -f1 | awk '{ print ($1 > 0.99e-6 && $1 <= 1e-6) }')" = 1

"$host" result "$hb" --curve 'TG(out,in)<F1,F1>' --domain Sweep > tg.txt 2> err.txt
check "transducer gain exits 0" test $? -eq 0
check "transducer gain heading" grep -qx 'curve TG(out,in)<F1,F1> of HB, domain Sweep: 1 real values' tg.txt
check "transducer gain (4+2j)/2" grep -qx "$(printf '0\t2')" tg.txt

"$host" result "$tv" --curve 'NF(R1)' --domain Noise > nf.txt 2> err.txt
check "noise figure exits 0" test $? -eq 0
check "noise figure heading" grep -qx 'curve NF(R1) of TV_NOISE, domain Noise: 3 real values' nf.txt
check "noise figure at the first sweep value" grep -qx 'at Pin=0' nf.txt
check "noise figure along the spot frequencies" holds nf.txt "$(printf '1e+09\t12\n2e+09\t14\n3e+09\t16\n')"
"$host" result "$tv" --curve 'CG(out)' --domain Noise > cg.txt 2> err.txt
check "conversion gain" holds cg.txt "$(printf '1e+09\t0.5\n2e+09\t1\n3e+09\t1.5\n')"
"$host" result "$tv" --curve 'V(out)' --analysis tv_noise > op.txt 2> err.txt
check "operating point waveform exits 0" test $? -eq 0
check "operating point waveform heading" grep -q '^curve V(out) of TV_NOISE, domain Time: [1-9][0-9]* real values$' op.txt

"$host" result "$pxf" --curve 'TF<in,0,1>' --domain 'Transfer Function' > tf.txt 2> err.txt
check "transfer function exits 0" test $? -eq 0
check "transfer function heading" grep -qx 'curve TF<in,0,1> of PXF, domain Transfer Function: 2 complex values' tf.txt
check "transfer function of the upper sideband" holds tf.txt "$(printf '1000\t0.5\t0.5\n2000\t0.75\t0.5\n')"

"$host" result "$pxf" --curve 'TF<in,7,7>' --domain 'Transfer Function' > none.txt 2> err.txt
check "unknown sideband exits 1" test $? -eq 1
check "unknown sideband reported" grep -q 'no analysis offers TF<in,7,7>' err.txt
"$host" result "$hb" --curve 'V(out)' --domain Decimated > none.txt 2> err.txt
check "decimated harmonic balance exits 1" test $? -eq 1
check "decimated needs a transient analysis" grep -q 'the Decimated domain needs a transient analysis' err.txt

finish
