#!/usr/bin/env bash
# Linear network and time-varying noise setups through the host: added and edited by
# script, saved and reopened, the netlist of each printed with its warnings; and the linear
# network setup of the sample project read and written back.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-lna Amp Lin LNAG 0.5 'F=LIN 1GHz 2GHz 0.5GHz' '$w=1 2'
add-lna Amp Noisy LNAN 'F=1GHz 2GHz'
add-lna Amp Plain LNA
add-tvnoise Amp TV 1GHz,1.1GHz 5,7 HB Shooting 'F=LIN 1MHz 2MHz 1MHz'
add-tvnoise Amp TVVar 2GHz 7 '$v=1 2'
add-tvnoise Amp TVNone 2GHz 7 OSC
add-tvnoise Amp TVOne 2GHz 7 HB Shooting 'F=1MHz'
edit-lna Amp Plain Edited LNAGN 'F=3GHz'
edit-tvnoise Amp TVOne TVTwo 3GHz,4GHz 2,3 'F=2MHz'
setup-list Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
# A setup without a frequency sweep is no error: its listing is taken and warns.
check "the listing warns of the fixed frequency" grep -qx "tarvic-host: build.txt:11: warning: Tarvic 24021: TVNone" err.txt
check "the listing warns of the one point" grep -qx 'tarvic-host: build.txt:11: warning: Tarvic 24020: $v, TVVar' err.txt
check "all added" test "$(grep -c "^added '" out.txt)" -eq 7
check "group delay and its perturbation" \
  grep -q "^SimSetup 'Lin':.LNA 1000000000 2000000000 500000000 + FLAG='LNAG' + GROUP_DELAY_PERT=0.005 + SWEEP + _\$w POI 2 1 2$" out.txt
check "frequency points" grep -q "^SimSetup 'Noisy':.LNA  POI 2 1000000000 2000000000 + FLAG='LNAN'$" out.txt
check "edit renames and replaces the sweeps" \
  grep -q "^SimSetup 'Edited':.LNA  POI 1 3000000000 + FLAG='LNAGN' + GROUP_DELAY_PERT=0.001$" out.txt
check "two tones: no method line" \
  grep -q "^SimSetup 'TV':.TV_NOISE + 1000000 2000000 1000000 + SS_MAXK=\[5,7\]  + SS_TONES=\[1000000000 1100000000\]  + REFSIDEBAND=\[1,1\]  + SAVEALLSIDEBANDS=no + SS_ANALYSIS=HB$" out.txt
check "only a design variable swept" \
  grep -q "^SimSetup 'TVVar':.TV_NOISE + POI 1 _\$v + SS_MAXK=\[7\] .* + SWEEP + _\$v POI 2 1 2$" out.txt
check "no sweep, oscillator steady state" \
  grep -q "^SimSetup 'TVNone':.TV_NOISE + LIN 1 0 0 + SS_MAXK=\[7\] .* + SS_ANALYSIS=OSC$" out.txt
check "edited tone set replaces the old one" \
  grep -q "^SimSetup 'TVTwo':.TV_NOISE + POI 1 2000000 + SS_MAXK=\[2,3\]  + SS_TONES=\[3000000000 4000000000\]  + REFSIDEBAND=\[1,1\]  + SAVEALLSIDEBANDS=no + SS_ANALYSIS=HB$" out.txt
check "saved linear network setup" grep -q "LinearFrequencyData(true, 0.5, false, '')" p.tvproj
check "saved time-varying noise setup" \
  grep -q "TVNoiseData(2, '', '', '', '', 'HB', false, 'Shooting', '', 0.0)" p.tvproj
check "saved tone set" grep -q "TVNoiseMaxkValues('F1', '5', 'F2', '7')" p.tvproj

# Reopened: the setups come back as they were, and save, reopen, save is identical.
printf 'setup-list Amp\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened setups" test "$(grep -c '^SimSetup' out2.txt)" -eq 7
check "reopened setups list the same statements" \
  cmp -s <(grep '^SimSetup' out.txt) <(grep '^SimSetup' out2.txt)
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj

# The netlist of each kind: the statement before the final ".end"; a time-varying noise
# setup without a frequency sweep warns on each build.
"$host" netlist p.tvproj Amp Lin > lin.txt 2>&1
check "linear network netlist" \
  holds lin.txt $'.LNA 1000000000 2000000000 500000000\n+ FLAG=\'LNAG\'\n+ GROUP_DELAY_PERT=0.005\n+ SWEEP\n+ _$w POI 2 1 2\n\n.end\n'
check "no warning for a linear network setup" bash -c "! grep -q '^messages:' lin.txt"
"$host" netlist p.tvproj Amp TVVar > tvvar.txt 2>&1
check "one point of the swept variable" holds tvvar.txt $'.TV_NOISE\n+ POI 1 _$v\n+ SS_MAXK=[7] \n'
check "warning names the variable and the setup" grep -q '^  warning 21: \$v: TVVar$' tvvar.txt
"$host" netlist p.tvproj Amp TVNone > tvnone.txt 2>&1
check "fixed frequency" holds tvnone.txt $'.TV_NOISE\n+ LIN 1 0 0\n'
check "warning names the setup" grep -q '^  warning 22: TVNone$' tvnone.txt

# Refusals leave the project as it was.
for step in "add-lna Amp X LNAX" "add-lna Amp X LNA abc" "add-lna Amp X LNA 1 P extra" "add-lna Amp X LNA =1" \
            "add-tvnoise Amp X 1GHz" "add-tvnoise Amp X 1GHz x" "add-tvnoise Amp X 1GHz,,2GHz 7,7" \
            "add-tvnoise Amp X 1GHz 7 HB M extra" "edit-lna Amp TV X LNA" "edit-tvnoise Amp Lin X 1GHz 7" "edit-lna Amp Nothing X LNA"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done

# The sample's linear network setup: its sweeps, stored in the older grouped form, are
# read and written back in the present form; its input probe goes, as the setup has no
# noise outputs; the netlist carries the frequency sweep.
cp "$here/../samples/sample.tvproj" sample.tvproj
printf 'setup-list LowNoiseAmp\nsave\n' > reopen.txt
"$host" design sample.tvproj reopen.txt > sample.txt 2>&1
check "sample setup read" grep -q "^SimSetup 'LinearFrequency':.LNA LIN 91 1000000000 10000000000 + FLAG='LNAN'$" sample.txt
block() { sed -n "/Name='LinearFrequency'/,/} 'SimSetup'/p" "$1"; }
block sample.tvproj > lna.txt
check "sample setup written back" \
  holds lna.txt $'LinearFrequencyData(false, 0.001, true, \'\')\n\t\t\t\t{ \'SweepDefinition\'\n\t\t\t\t\tVariable=\'F\'\n\t\t\t\t\tData=\'LINC 1GHz 10GHz 91\'\n'
check "one sweep only" test "$(grep -c 'Variable=' lna.txt)" -eq 1
check "older form not kept beside it" bash -c "! grep -q \"'Sweeps'\" lna.txt"
cp sample.tvproj sample2.tvproj
"$host" design sample2.tvproj reopen.txt > /dev/null 2>&1
check "sample: save, reopen, save is identical" cmp -s sample.tvproj sample2.tvproj
"$host" netlist "$here/../samples/sample.tvproj" LowNoiseAmp LinearFrequency > snet.txt 2>&1
check "sample setup netlist" holds snet.txt $'.LNA LIN 91 1000000000 10000000000\n+ FLAG=\'LNAN\'\n\n.end\n'
finish
