#!/usr/bin/env bash
# The sample projects analysed as a new user would, then with jobs whose results miss their
# setups: the amplifier's network data at other frequencies, at one frequency given three
# times or once; the mixer's noise pumped by another tone or with fewer harmonics; a transfer
# function setup without its sweep; a linear network setup without a sweep, whose reports show
# nothing. Each run fails with the reason, leaves the project and every results file as they
# were, and the reports print the earlier values (or, for the setup that was never solved,
# fail with a message). Never "error" and "run 1 succeeded" in one run.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
. "$(cd "$(dirname "$0")" && pwd)/lib/refused_run.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# A run that fails without putting a result in place: exit 1, "run 1 failed", no success
# and no program check shown, the project and its results as PROJECT.before holds them.
check_failed_run() { # WHAT PROJECT DESIGN SETUP JOB
  "$host" analyze "$2.tvproj" "$3" "$4" --engine-script "$5" > out.txt 2> err.txt
  check "$1: the run fails" test $? -eq 1
  check "$1: the run said so" grep -qx "run [0-9]* failed" out.txt
  check "$1: no success shown" bash -c '! grep -q "succeeded" out.txt'
  check "$1: no program check" bash -c '! grep -q "Assertion failed" out.txt err.txt'
  snapshot_results "$2" after.txt
  check "$1: project and results unchanged" cmp -s "$2.before" after.txt
}

# The amplifier: 91 frequencies from 1 to 10 GHz.
cp "$samples/sample.tvproj" a.tvproj
lna="$samples/low-noise-amp.job"
"$host" analyze a.tvproj LowNoiseAmp LinearFrequency --engine-script "$lna" > out.txt 2> err.txt
check "the amplifier analysed" test $? -eq 0
snapshot_results a a.before
"$host" report a.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > before.txt 2>&1
check "the amplifier's report" grep -q "^curve S(Port2,Port1) (91 points)$" before.txt
sed 's/^  frequencies .*/  frequencies values 1.05e9 2.05e9 4.05e9/' "$lna" > other.job
sed 's/^  frequencies .*/  frequencies values 1e9 1e9 1e9/' "$lna" > thrice.job
sed 's/^  frequencies .*/  frequencies linear 1e9 1e9 1/' "$lna" > once.job
check_refused_run "other frequencies" a LowNoiseAmp LinearFrequency "$PWD/other.job" \
  "its sweep of F lacks 91 of the setup's 91 points, the first at 1 GHz\.$"
check_refused_run "one frequency thrice" a LowNoiseAmp LinearFrequency "$PWD/thrice.job" \
  "its sweep of F lacks 90 of the setup's 91 points, the first at 1.1 GHz\.$"
check_refused_run "one frequency" a LowNoiseAmp LinearFrequency "$PWD/once.job" \
  "its sweep of F lacks 90 of the setup's 91 points, the first at 1.1 GHz\.$"
"$host" report a.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > after.txt 2>&1
check "the amplifier's report as before" cmp -s before.txt after.txt

# The mixer's noise, pumped at 1 GHz with 3 harmonics.
cp "$samples/noise-mixer.tvproj" m.tvproj
mixer="$samples/noise-mixer.job"
"$host" analyze m.tvproj NoiseMixer MixerNoise --engine-script "$mixer" > out.txt 2> err.txt
check "the mixer analysed" test $? -eq 0
snapshot_results m m.before
"$host" report m.tvproj NoiseMixer MixerNoise 'NF(Port2)' --domain 55803 > before.txt 2>&1
check "the mixer's report" grep -q "^curve NF(Port2) Plo=0 (5 points)$" before.txt
sed 's/^  tone 1e9 3$/  tone 5e9 3/' "$mixer" > tone.job
sed 's/^  tone 1e9 3$/  tone 1e9 1/' "$mixer" > order.job
check_refused_run "another pump" m NoiseMixer MixerNoise "$PWD/tone.job" "its tone 1 is 5 GHz, the setup's is 1 GHz\.$"
check_refused_run "fewer harmonics" m NoiseMixer MixerNoise "$PWD/order.job" \
  "it holds the harmonics of tone 1 up to 1, the setup asks for 3\.$"
"$host" report m.tvproj NoiseMixer MixerNoise 'NF(Port2)' --domain 55803 > after.txt 2>&1
check "the mixer's report as before" cmp -s before.txt after.txt

# The amplifier with a transfer-function setup and a linear network setup, neither swept.
printf 'add-pxf LowNoiseAmp PX 1GHz 3\nadd-lna LowNoiseAmp LinB LNA\nsave\n' > add.txt
"$host" design a.tvproj add.txt > out.txt 2> err.txt
check "the setups added" test $? -eq 0
snapshot_results a a.before
printf 'result\n  analysis PXF\n  tone 1e9 3\n  voltage out harmonic 1 complex constant 0.5 0.1\nend\ndone 0\n' > pxf.job
check_failed_run "a transfer function without its sweep" a LowNoiseAmp PX "$PWD/pxf.job"
check "the setup's missing sweep told as a warning" grep -qx "warning: Tarvic 24021: PX" out.txt
check_refused_run "a linear network setup without a sweep" a LowNoiseAmp LinB "$lna" \
  "the setup sweeps nothing, and its reports show nothing of its LNA analysis LNA\.$"
"$host" report a.tvproj LowNoiseAmp LinB 'S(Port2,Port1)' --domain 2 > report.txt 2>&1
check "its report fails" test $? -eq 1
check "its report says why" grep -q "^tarvic-host: setup 'LinB' of design 'LowNoiseAmp' has no results" report.txt
check "its report shows no program check" bash -c '! grep -q "Assertion" report.txt'
"$host" report a.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > after.txt 2>&1
check "the amplifier's report still as before" grep -q "^curve S(Port2,Port1) (91 points)$" after.txt

# The transfer function without its sweep is run at the fixed frequency its statement stands
# in: results of that one frequency fit it, and the run succeeds with the warning.
printf 'result\n  analysis PXF\n  tone 1e9 3\n  frequencies values 0\n  voltage out harmonic 1 complex constant 0.5 0.1\nend\ndone 0\n' > pxf0.job
"$host" analyze a.tvproj LowNoiseAmp PX --engine-script "$PWD/pxf0.job" > out.txt 2> err.txt
check "the unswept transfer function runs at its fixed frequency" test $? -eq 0
check "its run warns of the missing sweep" grep -qx "warning: Tarvic 24021: PX" out.txt

finish
