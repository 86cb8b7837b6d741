#!/usr/bin/env bash
# Envelope and oscillator result files through the module: an envelope's I/Q channels,
# constellation, spectrum around a mixing product and radio-frequency waveforms, and an
# oscillator's oscillation frequency and probe current per variation.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/../../../soldata/fuzz/seeds/solution_load"
envelope="$seeds/envelope.sdf"
oscillator="$seeds/oscillator.sdf"
. "$here/lib/check.sh"
enter_work_dir

"$host" result "$envelope" > list.txt 2> err.txt
check "listing exits 0" test $? -eq 0
check "envelope analysis loaded" grep -qx 'analysis 0 type "ENVELOPE": ENVELOPE' list.txt
check "envelope kind" grep -qx '  kind: ENVELOPE' list.txt
check "I/Q channels listed" grep -q '^    Time / IQ Voltage: Ich(V(in))<DC> .* Qch(V(out))<-F1+F2>$' list.txt
check "waveforms listed" grep -qx '    Transient Time / Voltage: V(in) V(out)' list.txt

"$host" result "$envelope" --curve 'Ich(V(out))<F1>' > ich.txt 2> err.txt
check "in-phase channel exits 0" test $? -eq 0
check "in-phase heading" grep -qx 'curve Ich(V(out))<F1> of ENVELOPE, domain Time: 6 real values' ich.txt
check "in-phase at the first time" grep -qx "$(printf '0\t1.06667')" ich.txt
"$host" result "$envelope" --curve 'Qch(V(out))<F1>' > qch.txt 2> err.txt
check "quadrature heading" grep -qx 'curve Qch(V(out))<F1> of ENVELOPE, domain Time: 6 real values' qch.txt
check "quadrature at the first time" grep -qx "$(printf '0\t0.4')" qch.txt
"$host" result "$envelope" --curve 'IQ(V(out))<F1>' > iq.txt 2> err.txt
check "constellation heading" grep -qx 'curve IQ(V(out))<F1> of ENVELOPE, domain Time: 6 complex values' iq.txt
check "constellation point" grep -qx "$(printf '0\t1.06667\t0.4')" iq.txt

"$host" result "$envelope" --curve 'V(out)<F1>' --domain Spectral > spec.txt 2> err.txt
check "spectrum exits 0" test $? -eq 0
check "spectrum heading" grep -qx 'curve V(out)<F1> of ENVELOPE, domain Spectral: 5 complex values' spec.txt
check "spectrum offsets" test "$(cut -f1 spec.txt | tail -n +3 | tr '\n' ' ')" = "-2e+06 -1e+06 0 1e+06 2e+06 "
"$host" result "$envelope" --curve 'V(out)<F1>' --domain Time-Frequency > env.txt 2> err.txt
check "envelope heading" grep -qx 'curve V(out)<F1> of ENVELOPE, domain Time-Frequency: 6 complex values' env.txt

"$host" result "$envelope" --curve 'V(out)' --domain 'Transient Time' > rf.txt 2> err.txt
check "transient waveform exits 0" test $? -eq 0
check "transient waveform heading" grep -qx 'curve V(out) of ENVELOPE, domain Transient Time: 101 real values' rf.txt
check "transient waveform ends at the last envelope time" test "$(tail -n 1 rf.txt | cut -f1)" = "1e-06"
"$host" result "$envelope" --curve 'V(out)' > time.txt 2> err.txt
check "time waveform heading" grep -qx 'curve V(out) of ENVELOPE, domain Time: 606 real values' time.txt

"$host" result "$oscillator" --oscillator > osc.txt 2> err.txt
check "oscillator exits 0" test $? -eq 0
check "oscillator heading" grep -qx 'oscillator OSC: probe data yes, noise data yes' osc.txt
check "noise outputs" grep -qx 'noise outputs: out tank' osc.txt
check "first variation" grep -qx 'Vb=1: oscillation frequency 1500000000, probe current 0.01-0.002j' osc.txt
check "second variation" grep -qx 'Vb=2: oscillation frequency 1600000000, probe current 0.02+0.001j' osc.txt
"$host" result "$oscillator" --curve 'F(Oscillation)' --domain Sweep > fosc.txt 2> err.txt
check "oscillation frequency along the sweep" grep -qx 'curve F(Oscillation) of OSC, domain Sweep: 2 real values' fosc.txt
check "oscillation frequency of Vb=2" grep -qx "$(printf '2\t1.6e+09')" fosc.txt
"$host" result "$oscillator" --curve 'I(Probe)' --domain Oscillator > probe.txt 2> err.txt
check "probe current heading" grep -qx 'curve I(Probe) of OSC, domain Oscillator: 1 complex values' probe.txt
check "probe current value" grep -qx "$(printf '0\t0.01\t-0.002')" probe.txt
"$host" result "$oscillator" --oscillator --analysis osc > named.txt 2> err.txt
check "named oscillator" grep -qx 'oscillator OSC: probe data yes, noise data yes' named.txt
"$host" result "$envelope" --oscillator > none.txt 2> err.txt
check "no oscillator exits 1" test $? -eq 1
check "no oscillator reported" grep -q 'no oscillator analysis in the result file' err.txt
"$host" result "$oscillator" --oscillator --curve x > /dev/null 2>&1
check "stray arguments exit 2" test $? -eq 2

finish
