#!/usr/bin/env bash
# The table of fields ('value-kinds', its "field" lines) and the routes that read through it:
# a port's noise table, number and reference node, a load-pull tuner's values, a substrate's
# dielectric values (step and dialog), the resonant-frequency search's number of steps, an
# N-port data block's file and a source's harmonic number. What a field refuses is refused
# where it is set, naming the field and the text, and the project stays as it was; a project
# holding such a value by hand fails `netlist` and `analyze` naming the item. No character
# that ends a line (U+0085, U+2028, U+2029) reaches a netlist line.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

nel=$'\u0085' ls=$'\u2028' ps=$'\u2029'

# The fixture: ports P1 on a and P2 on b, a resistor between them, a source, an N-port block,
# a resonant-frequency search.
cat > build.txt <<'S'
new-design M
place-port M P1 a
place-port M P2 b
place-component M R1 'R@ID %0 %1 50' 1=a 2=b
port-add-source M P1 VSIN S1
add-nport-data M ND a.s2p 2
add-osc-search M OSR 1GHz 2GHz 11 3GHz 5
port-noise M P2 on
design-variable M fw 2GHz
save
S
printf '! two-port\n# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n' > a.s2p
"$host" design base.tvproj build.txt > build.out 2>&1 || cat build.out
check "fixture built" test $? -eq 0
cp base.tvproj keep.tvproj

# The table lists every field a route stores a value into, with its kind, range, emptiness
# and names (yes: names and expressions; constant: expressions of numbers only; no: a number
# only), and for lists the count and the places.
printf 'value-kinds M\n' > kinds.txt
"$host" design base.tvproj kinds.txt > kinds.out 2>&1
check "value-kinds runs" test $? -eq 0
for line in 'field port pnum Count range=[1,inf) empty=no names=no' \
            'field port RefNode Node range=any empty=yes names=no' \
            'field port noisefile File range=any empty=no names=no' \
            'field N-port-data file File range=any empty=no names=no' \
            'field substrate H Length range=(0,inf) empty=no names=yes' \
            'field substrate Er Unitless range=[1,inf) empty=no names=yes' \
            'field substrate TAND Unitless range=[0,inf) empty=yes names=yes' \
            'field source-VSIN hnum Count range=[1,inf) empty=no names=no' \
            'field setup-AddOscResonantFrequencySearch number-of-steps Count range=[1,inf) empty=no names=no' \
            'field source-vdc v Voltage range=any empty=no names=yes' \
            'field port rz Resistance range=any empty=no names=no' \
            'field setup-AddTVNoise steady-state-analysis Choice range=HB|OSC empty=yes names=no' \
            'field setup-AddEnvelopeSetup envelope-method Choice range=trap|bdf2 empty=yes names=no' \
            'field setup-AddHB1Tone method Choice range=HB|Shooting empty=yes names=no' \
            'field setup-AddHBnTone auto-refine-solution Choice range=No|Yes empty=yes names=no' \
            'field setup-AddOscResonantFrequencySearch start-frequency Frequency range=any empty=no names=constant' \
            'field setup-AddOscResonantFrequencySearch stop-frequency Frequency range=any empty=no names=constant' \
            'field setup-AddHBnTone trim-tolerance Any range=any empty=no names=no' \
            'field setup-AddEnvelopeSetup trim-tolerance Any range=any empty=no names=no'; do
  check "listed: $line" grep -qxF "$line" kinds.out
done
check "listed: the noise table, pairs" grep -q '^field port noisedata List count=2n,min2 ' kinds.out
check "listed: the tuners' values" test "$(grep -c '^field tuner-\(IDEAL\|IDEALA\|DBSLUG\) values List ' kinds.out)" -eq 3
check "listed: a double slug takes ten values" grep -q '^field tuner-DBSLUG values List count=10n,max10 ' kinds.out
check "the older lines stay" grep -qx 'port rz Resistance' kinds.out
# Every "field" line has the same words: item, field, kind, then key=value words.
check "every field line reads alike" bash -c "! grep '^field ' kinds.out | grep -vqE '^field [^ ]+ [^ ]+ [A-Za-z]+( [a-z]+=[^ ]+)+$'"

# The cases, each refused where it is set, naming the field and the text.
refused_step() { # name, step, text the refusal holds
  printf '%s\nsave\n' "$2" > step.txt
  "$host" design base.tvproj step.txt > step.out 2> step.err
  local rc=$?
  check "$1: refused" test "$rc" -ne 0
  check "$1: names it" grep -qF -- "$3" step.out step.err
  check "$1: the project as it was" cmp -s base.tvproj keep.tvproj
}
refused_step "noise table with U+2028" "port-noise-table M P2 data '1e9,1${ls}.include evil'" "'1e9,1\\u2028.include evil' holds a line break"
refused_step "noise table with U+0085" "port-noise-table M P2 data '1e9,1${nel}x'" "noisedata"
refused_step "noise table with U+2029" "port-noise-table M P2 data '1e9,1${ps}x'" "noisedata"
refused_step "noise table nan" "port-noise-table M P2 data 1e9,nan" "'nan' is not a finite number"
refused_step "noise table inf" "port-noise-table M P2 data 1e9,inf" "'inf'"
refused_step "noise table time" "port-noise-table M P2 data 1e9,5ns" "'5ns'"
refused_step "noise table empty entry" "port-noise-table M P2 data \"1e9,''\"" "noisedata"
refused_step "noise table decimal comma" "port-noise-table M P2 data 1e9,1,5" "3 entries"
refused_step "tuner nan" "port-tuner M P1 T1 IDEAL nan 30" "'nan' is not a finite number"
refused_step "tuner angle a time" "port-tuner M P1 T1 IDEAL 0.5 5ns" "'5ns'"
refused_step "tuner beyond doubles" "port-tuner M P1 T1 IDEAL 1e400 30" "'1e400'"
refused_step "tuner a name" "port-tuner M P1 T1 IDEALA x 30" "'x'"
refused_step "tuner empty" "port-tuner M P1 T1 IDEAL '' 30" "empty"
refused_step "tuner one value" "port-tuner M P1 T1 IDEAL 0.5" "1 entry"
refused_step "tuner more values" "port-tuner M P1 T1 IDEAL 5 6 30" "3 entries"
refused_step "double slug short" "port-tuner M P1 T1 DBSLUG 10 0 50" "3 entries"
refused_step "search steps below 1" "add-osc-search M OSR2 1GHz 2GHz 0 3GHz 5" "number of steps '0'"
refused_step "search steps negative" "add-osc-search M OSR2 1GHz 2GHz -3 3GHz 5" "number of steps '-3'"
refused_step "search start a name" "add-osc-search M OSR2 fw 2GHz 10" "'fw' is not a number"
refused_step "search stop over a name" "add-osc-search M OSR2 1GHz 2*fw 10" "'2*fw' is not a number"
refused_step "trim tolerance a name" "add-hbntone M HN 1GHz,2GHz,3GHz 3,3,3 HB No fw" "'fw'"
printf "add-osc-search M OSR3 '2*1GHz' '(5GHz)/2' 10\nsave\n" > step.txt
"$host" design base.tvproj step.txt > step.out 2>&1
check "search bounds: an expression of numbers taken" test $? -eq 0
cp keep.tvproj base.tvproj
refused_step "search steps in the wizard" \
  "resonant-search-edit M OSR 'text 1261=-3; click 12325'" "number of steps"
refused_step "N-port data without a file" "edit-nport-data M ND ND '' 2" "file"
refused_step "harmonic number nan" "source-set M S1 hnum nan" "'nan'"
refused_step "harmonic number 0" "source-set M S1 hnum 0" "'0'"
refused_step "port number 0" "component-prop M P1 pnum 0" "'0'"
refused_step "port number a word" "component-prop M P1 pnum x" "'x'"
refused_step "reference node of two words" "component-prop M P1 RefNode 'a b'" "'a b'"
refused_step "reference node step" "port-refnode M P1 'a b'" "'a b'"
refused_step "noise table in the port's dialog" \
  "dialog-edit-port M P2 'click 1228; click 1' 'dialog 517: check 1221=1; click 1285; text 1222=0,0=1e9; text 1222=0,1=nan; click 1'" \
  "the noisedata, entry 2: 'nan' is not a finite number."
# The texts a page offers in a drop-down list: a word it does not offer is refused, letter
# case aside.
refused_step "steady-state analysis not offered" "add-tvnoise M TX 3GHz 2 3,3,3 1" "steady-state analysis '3,3,3' is not one of 'HB', 'OSC'"
refused_step "periodic transfer's steady state" "add-pxf M PX 3GHz 2 HBX" "steady-state analysis 'HBX'"
refused_step "solver method not offered" "add-hb1tone M H 5 1GHz Newton" "method 'Newton' is not one of 'HB', 'Shooting'"
refused_step "refinement not offered" "add-hbntone M H2 1GHz 5 HB maybe" "auto-refine solution 'maybe'"
refused_step "envelope method not offered" "add-envelope M E 1GHz 5 1us 1ns 5MHz euler" "envelope method 'euler' is not one of 'trap', 'bdf2'"
refused_step "envelope method edited" "add-envelope M E 1GHz 5 1us 1ns 5MHz bdf2
edit-envelope M E E 1GHz 5 1us 1ns 5MHz gear" "envelope method 'gear'"
refused_step "port number through EditPort" \
  "automation M EditPort P1 [ @Edit [ @Properties [ @ChangedProps [ @pnum Value= '-3' ] ] ] ]" ""

# What the fields take is taken as before.
cat > good.txt <<'S'
port-noise-table M P2 data 1e9,1e-20,2e9,2e-20
port-tuner M P1 T1 IDEAL 0.5 30
source-set M S1 hnum 2
add-tvnoise M TV 3GHz 2 osc
add-hbntone M HN 1GHz 5 shooting yes
add-envelope M EV 1GHz 5 1us 1ns 5MHz BDF2
save
S
cp keep.tvproj good.tvproj
"$host" design good.tvproj good.txt > good.out 2>&1
check "the fields' values taken" test $? -eq 0
"$host" netlist good.tvproj M > good_net.txt 2>&1
check "netlisted" test $? -eq 0
check "the noise table written" grep -q 'noisevec=\[1e9,1e-20,2e9,2e-20\]' good_net.txt
check "the tuner written" holds good_net.txt $'\n.tuner T1 IDEAL (\n+\t0.5  30   )\n'
"$host" netlist good.tvproj M TV > good_tv.txt 2>&1
check "an offered word taken, letter case aside" grep -q '^+ SS_ANALYSIS=osc$' good_tv.txt

# A project holding such values by hand fails the netlist and the analysis, naming the item
# and the field; nothing of the text starts a line.
hand() { # name, sed expression, text the refusal holds
  sed "$2" good.tvproj > hand.tvproj
  check "$1: edited by hand" bash -c "! cmp -s good.tvproj hand.tvproj"
  "$host" netlist hand.tvproj M OSR > hand_net.txt 2>&1
  check "$1: netlist refused" test $? -ne 0
  check "$1: names it" grep -qF -- "$3" hand_net.txt
  check "$1: no line of the text" bash -c "! grep -q '^\.include' hand_net.txt"
  "$host" analyze hand.tvproj M OSR > hand_run.txt 2>&1
  check "$1: analysis refused" test $? -ne 0
  check "$1: analysis names it" grep -qF -- "$3" hand_run.txt
}
hand "stored noise table" "s/'1e9,1e-20,2e9,2e-20'/'1e9,1${ls}.include evil'/" "noisedata"
hand "stored noise table nan" "s/'1e9,1e-20,2e9,2e-20'/'1e9,nan'/" "'nan'"
hand "stored tuner values" "s/LoadPullTunerDatas(0, '0.5', '30')/LoadPullTunerDatas(0, 'nan', '5ns')/" "data block 'T1'"
hand "stored tuner count" "s/LoadPullTunerDatas(0, '0.5', '30')/LoadPullTunerDatas(0, '5', '6', '30')/" "3 entries"
hand "stored harmonic number" "s/Prop('hnum', 'Text', '2'/Prop('hnum', 'Text', 'nan'/" "hnum"
hand "stored port number" "s/Prop('pnum', 'Text', '1'/Prop('pnum', 'Text', '0'/" "pnum"
sed "s/'', 'osc', false/'', 'XYZ', false/" good.tvproj > hand_tv.tvproj
check "stored steady state: edited by hand" bash -c "! cmp -s good.tvproj hand_tv.tvproj"
"$host" netlist hand_tv.tvproj M TV > hand_tv.txt 2>&1
check "stored steady state: netlist refused" test $? -ne 0
check "stored steady state: names it" grep -qF "setup 'TV': the steady-state analysis 'XYZ' is not one of" hand_tv.txt
hand "stored search steps" "s/OscResonantFrequencyData(11,/OscResonantFrequencyData(-3,/" "number of steps"
hand "stored N-port data without a file" "s/File='a.s2p'/File=''/" "N-port data 'ND': the file"
hand "stored reference node" "s/^\(\s*\)Prop('pnum', 'Text', '1'/\1Prop('RefNode', 'Text', 'a b')\\n\1Prop('pnum', 'Text', '1'/" "RefNode"

# A noise table from a file: a unit after a density, or an odd count, is no table.
printf '1e9 5ns\n' > unit.txt
printf '1e9 1 5\n' > odd.txt
for f in unit odd; do
  cp keep.tvproj f.tvproj
  printf '%s\n' "port-noise-table M P2 file $f.txt" save > f.txt
  "$host" design f.tvproj f.txt > /dev/null 2>&1
  "$host" netlist f.tvproj M > f_net.txt 2>&1
  check "noise file $f: netlist refused" test $? -ne 0
  check "noise file $f: nothing written" bash -c "! grep -q 'noisevec' f_net.txt"
done

# The substrate: a dielectric value of no kind refused on the step and in the dialog.
sub() { # H Er TAND: a microstrip block
  printf "{ 'SubstrateData'\n\tName='Sub1'\n\tType=0\n\tMetalSpecifyType=0\n\tDielectric('%s', '%s', '%s', '', '0.0', '0.0', '0.0')\n\tDielectricRef(0, '')\n\t{ 'Metalization'\n\t\tMetal('', '1.72', '35um')\n\t\tRoughness('')\n\t} 'Metalization'\n} 'SubstrateData'\n" "$@"
}
sub 0.5mm 2.2 0.0 > ok_sub.txt
sub nan 2.2 0.0 > nan_sub.txt
sub 0.5mm 5ns nan > er_sub.txt
refused_step "substrate H nan" "substrate-add M nan_sub.txt" "the H: 'nan'"
refused_step "substrate Er a time" "substrate-add M er_sub.txt" "the Er: '5ns'"
sed "s/Metal('', '1.72', '35um')/Metal('', '1.72', '5ns')/" ok_sub.txt > t_sub.txt
refused_step "substrate metal thickness a time" "substrate-add M t_sub.txt" "the T: '5ns'"
cp keep.tvproj s.tvproj
printf 'substrate-add M ok_sub.txt\nsave\n' > s.txt
"$host" design s.tvproj s.txt > s.out 2>&1
check "a substrate of values taken" test $? -eq 0
cp s.tvproj s_keep.tvproj
for h in '(5ns)' '2*5ns' '(5GHz)' '5ns'; do
  printf '%s\n' "refused substrate-dialog M Sub1 'select 3024=mm; text 3052=$h; click 1'" save > d.txt
  "$host" design s.tvproj d.txt > d.out 2>&1
  check "dialog H $h: refused" test $? -eq 0
  check "dialog H $h: stays open" grep -q 'dialog 3026 Cancel' d.out
  check "dialog H $h: nothing stored" cmp -s s.tvproj s_keep.tvproj
done
sed "s/Dielectric('0.5mm', '2.2'/Dielectric('nan', '2.2'/" s.tvproj > hs.tvproj
check "substrate edited by hand" bash -c "! cmp -s s.tvproj hs.tvproj"
"$host" netlist hs.tvproj M > hs_net.txt 2>&1
check "stored substrate: netlist refused" test $? -ne 0
check "stored substrate: names it" grep -q "substrate 'Sub1': the H: 'nan'" hs_net.txt
check "stored substrate: no H=nan" bash -c "! grep -q 'H=nan' hs_net.txt"

finish
