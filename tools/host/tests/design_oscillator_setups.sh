#!/usr/bin/env bash
# A circuit design's oscillator setups through the host: one-tone and N-tone oscillator
# analyses and resonant-frequency searches added and edited by script with undo, naming the
# options block whose lines they write, saved, reopened and saved again unchanged, and each
# setup's netlist the same before the save and after the reopen.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Osc
design-variable Osc f0 1GHz
design-variable Osc fd 50MHz
add-options Osc Opts osc_initial_guess=freq_sweep hb_maxiter=30
add-osc Osc One 7 1GHz
add-osc Osc Noisy 5 f0 noise=2 options=Opts '$len=LIN 1 2 0.5' 'FNoi=LIN 1kHz 10kHz 1kHz'
add-osc-ntone Osc Two 1GHz 5 100MHz,fd 3,2 options=opts
add-osc-ntone Osc Alone 2GHz 9
add-osc-search Osc Search 2GHz 4GHz 200 report
add-osc-search Osc Tuned 1GHz 3GHz 50 1.5GHz 4 options=Opts 'x=1 2'
edit-osc Osc One First 9 2GHz
undo Osc
edit-osc-search Osc Search Search 2GHz 4GHz 300 report
setup-list Osc
S
cp build.txt netlists.txt
for s in One Noisy Two Alone Search Tuned; do echo "setup-netlist Osc $s" >> netlists.txt; done
echo save >> netlists.txt
"$host" design p.tvproj netlists.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "new oscillator" grep -q "^SimSetup 'One':.OSC MAXK=7  + TONES=1000000000$" out.txt
check "undone edit" test "$(grep -c "^SimSetup 'First'" out.txt)" -eq 0
check "noise, expression tone, the option groups ahead, the noise frequency first" \
  grep -q "^SimSetup 'Noisy':.OPTIONS hb.max_newton_iterations=30 .OPTIONS osc.initial_guess=freq_sweep .OSC MAXK=5  + TONES='f0' + HARMONIC_NUMBER=2  + 1000 10000 1000 + SWEEP + _\$len 1 2 0.5$" out.txt
check "oscillator then driven tones" \
  grep -q "^SimSetup 'Two':.OPTIONS hb.max_newton_iterations=30 .OPTIONS osc.initial_guess=freq_sweep .OSC + MAXK=\[5,3,2\] + TONES=\[1000000000 100000000 'fd'\]$" out.txt
check "no driven tones" grep -q "^SimSetup 'Alone':.OSC + MAXK=\[9\] + TONES=\[2000000000\]$" out.txt
check "search defaults its tones to none" \
  grep -q "^SimSetup 'Search': .OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=2000000000 osc.initial_guess.freq_sweep.stop=4000000000 osc.initial_guess.freq_sweep.num_steps=300 .OSC + INITIAL_GUESS_ONLY=YES$" out.txt
check "search with a tone and the options block" \
  grep -q "^SimSetup 'Tuned':.OPTIONS hb.max_newton_iterations=30 .OPTIONS osc.initial_guess=freq_sweep  .OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=1000000000 osc.initial_guess.freq_sweep.stop=3000000000 osc.initial_guess.freq_sweep.num_steps=50 .OSC + MAXK=\[4\] + TONES=\[1500000000\] + INITIAL_GUESS_ONLY=YES + SWEEP + x POI 2 1 2$" out.txt
check "saved oscillator" grep -q "OscillatorData(5, 'f0', true, 2)" p.tvproj
check "saved N-tone oscillator" grep -q "OscillatorNtoneData(1, 2, false, 1)" p.tvproj
check "saved driven tones" grep -q "DrivenMaxkValues('RF1', '3', 'RF2', '2')" p.tvproj
check "saved search" grep -q "OscResonantFrequencyData(300, '2GHz', '4GHz', true)" p.tvproj
check "saved options block named" grep -q "OptionName='opts'" p.tvproj

# Reopened: each setup's netlist is the one printed before the save (a setup saved without
# driven tones or without tones gains none), and a saved project saves again unchanged.
for s in One Noisy Two Alone Search Tuned; do
  "$host" netlist p.tvproj Osc $s > net.txt 2> err.txt
  check "netlist of $s prints" test $? -eq 0
  check "netlist of $s unchanged by save and reopen" holds out.txt "$(cat net.txt)"
done
"$host" netlist p.tvproj Osc Alone > net.txt 2>&1
check "reopened setup keeps no phantom driven tone" holds net.txt $'.OSC\n+ MAXK=[9]\n+ TONES=[2000000000]\n\n.end\n'
"$host" netlist p.tvproj Osc Search > net.txt 2>&1
check "reopened search keeps no tones" holds net.txt $'.OSC\n+ INITIAL_GUESS_ONLY=YES\n\n.end\n'
printf 'setup-list Osc\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened setups" test "$(grep -c '^SimSetup' out2.txt)" -eq 7
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj

# Refusals leave the project unchanged.
for step in "add-osc Osc X x 1GHz" "add-osc Osc X 7" "add-osc Osc X 7 1GHz noise=x" "add-osc Osc X 7 1GHz options=" \
            "add-osc-ntone Osc X 1GHz,2GHz 5" "add-osc-ntone Osc X 1GHz 5 2GHz" "add-osc-search Osc X 1GHz 2GHz" \
            "add-osc-search Osc X 1GHz 2GHz 10 noise=1" "add-osc Osc X 7 1GHz report extra" "add-osc Osc X 7 1GHz =1" \
            "edit-osc Osc Two X 7 1GHz" "edit-osc-search Osc Nothing X 1GHz 2GHz 10"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
finish
