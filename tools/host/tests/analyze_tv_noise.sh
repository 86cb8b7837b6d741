#!/usr/bin/env bash
# A time-varying noise setup analysed on the stand-in engine as a user does it, on the sample
# diode mixer: the run, the report traces of its noise figure, conversion gain and output
# noise over the noise frequencies (a curve per pump power), its operating point over the pump
# power, and the noise-contributor viewer on the sidebands of the contributions (the image
# and the upper sideband chosen in the format dialog, integrated over the sweep at the other
# pump power), a row's component selected in the schematic. A run whose job script is bad
# names the line and leaves the solution as it was.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/noise-mixer.tvproj" m.tvproj
"$host" analyze m.tvproj NoiseMixer MixerNoise --engine-script "$samples/noise-mixer.job" > out.txt 2> err.txt
check "analysed" test $? -eq 0
check "the run completed" grep -qx "info: Run 1: simulation of setup 1 of 'NoiseMixer' completed." out.txt
check "the solution saved" grep -q "^project saved: m.tvproj" out.txt

"$host" report m.tvproj NoiseMixer MixerNoise 'NF(Port2)' 'CG(Port2)' 'ONoise(Port2)' --domain 55803 > out.txt 2> err.txt
check "noise report runs" test $? -eq 0
check "no quantity missing" bash -c "! grep -q 'not present' err.txt"
check "noise figure over F at Plo=0" holds out.txt $'trace 1: NF(Port2) against F, 2 curve(s)\ncurve NF(Port2) Plo=0 (5 points)\n  x\tPlo\tNF(Port2)\n  1e+06\t0\t4.4\n  2e+06\t0\t4.3\n  3e+06\t0\t4.2\n  4e+06\t0\t4.1\n  5e+06\t0\t4\n'
check "noise figure at Plo=5 too" grep -qx "curve NF(Port2) Plo=5 (5 points)" out.txt
check "conversion gain" holds out.txt $'curve CG(Port2) Plo=5 (5 points)\n  x\tPlo\tCG(Port2)\n  1e+06\t5\t0.25\n'
check "output noise, complex" holds out.txt $'curve ONoise(Port2) Plo=0 (5 points)\n  x\tPlo\tONoise(Port2)\n  1e+06\t0\t3e-09+0j\n  2e+06\t0\t2.5e-09+0j\n'

"$host" report m.tvproj NoiseMixer MixerNoise 'V(mix)<F1>' > out.txt 2> err.txt
check "operating point report runs" test $? -eq 0
check "the pump's harmonic at each point" holds out.txt $'trace 1: V(mix)<F1> against Plo, 1 curve(s)\ncurve V(mix)<F1> (2 points)\n  x\tV(mix)<F1>\n  0\t0.8+0j\n  5\t1.4+0j\n'

cat > viewer.txt <<'S'
noise-viewer NoiseMixer MixerNoise 'select 1272=0; click 1275'
noise-viewer NoiseMixer MixerNoise 'click 1274' 'dialog 1136: select 1273=999MHz; click 1'
noise-viewer NoiseMixer MixerNoise 'click 1274' 'dialog 1136: select 1273=1.001GHz; select 1274=5; check 1278=1; click 1'
S
"$host" design m.tvproj viewer.txt > out.txt 2> err.txt
check "the viewer script runs" test $? -eq 0
check "spot noise on the sideband F itself, the largest first" holds out.txt $'summary: Total output spot noise = 2.06e-18 V^2/Hz @ V(if) for F = 1MHz, Plo = 0\ncolumns: Comp Name | Comp Description | Noise Source | Noise Power (V^2/Hz) | Noise (%)\nrow 0: D1 | diode | flicker | 9e-19 | 43.689\nrow 1: D1 | diode | shot | 6e-19 | 29.126\nrow 2: R2 | resistor | thermal | 4e-19 | 19.417\nrow 3: R1 | resistor | thermal | 1.6e-19 | 7.767\n'
check "Select in Schematic selects the diode" grep -qx "schematic NoiseMixer, view NoiseMixer: D1" out.txt
check "the image sideband: the diode's shot noise and R1's" holds out.txt $'summary: Total output spot noise = 4.6e-19 V^2/Hz @ V(if) for F = 1MHz, Plo = 0\ncolumns: Comp Name | Comp Description | Noise Source | Noise Power (V^2/Hz) | Noise (%)\nrow 0: D1 | diode | shot | 3e-19 | 65.217\nrow 1: R1 | resistor | thermal | 1.6e-19 | 34.783\nrow 2: D1 | diode | flicker | 0 | 0.000\nrow 3: R2 | resistor | thermal | 0 | 0.000\n'
check "the upper sideband integrated over 1 to 5 MHz at Plo=5" holds out.txt $'summary: Total output integrated noise = 1.44e-12 V^2 @ V(if) for Plo = 5\ncolumns: Comp Name | Comp Description | Noise Source | Noise Power (V^2) | Noise (%)\nrow 0: D1 | diode | shot | 8e-13 | 55.556\nrow 1: R1 | resistor | thermal | 6.4e-13 | 44.444\n'
check "the format dialog took every choice" test "$(grep -c '^  dialog 1136 OK$' out.txt)" -eq 2
check "no problem in any script" bash -c "! grep -q 'problem' out.txt"

# A bad line in the job script: the run fails naming it, and the solution stays.
sed 's/^  noise-source shot sideband -1 constant 3e-19$/  noise-source shot sideband -1 constant -3e-19/' \
  "$samples/noise-mixer.job" > bad.job
cp m.tvproj before.tvproj
"$host" analyze m.tvproj NoiseMixer MixerNoise --engine-script bad.job > out.txt 2> err.txt
check "bad script: the analysis fails" test $? -ne 0
check "bad script: the line is named" grep -q "bad.job, line 33: a negative contribution of 'D1 shot' at F=1e+06" out.txt
check "bad script: the project stays" cmp -s m.tvproj before.tvproj
printf "noise-viewer NoiseMixer MixerNoise\n" > again.txt
"$host" design m.tvproj again.txt > out.txt 2> err.txt
check "bad script: the earlier results are still shown" grep -qx "row 0: D1 | diode | flicker | 9e-19 | 43.689" out.txt
finish
