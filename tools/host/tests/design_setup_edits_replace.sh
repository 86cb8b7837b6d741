#!/usr/bin/env bash
# An edit of a setup replaces the tone sets it is given and keeps what it is not given; a
# setup page writes back what the setup holds and what the user entered, never its own
# default tone into a set that held none, whether its tone editor was confirmed, edited or
# not opened; a resonant search's bound that is a name or an expression over names is
# refused, naming the field and the text, and nothing changes. Each case on a fresh copy of
# the sample project: in the listing, the netlist and the reopened file. Every edit step of
# the host's list (a step without a row fails the test) keeps each field its words leave
# out, and replaces a field it gives as given.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
D=LowNoiseAmp

# The ".OSC" lines of a setup's netlist joined on one line, from the file or the listing.
osc_lines() { awk '/^\.OSC/ { on = 1 } on && /^\+ (MAXK|TONES)=/ { printf "%s ", $0 } on && /^$/ { on = 0 }' "$1"; }
# Tone and harmonic entries of a statement line ".OSC + MAXK=[a,b] + TONES=[x y]": never
# more tones than harmonics.
tones_fit() { # text
  local maxk tones
  maxk=$(grep -oE 'MAXK=\[[^]]*\]' <<< "$1" | tr -cd ',' | wc -c)
  tones=$(grep -oE 'TONES=\[[^]]*\]' <<< "$1" | tr -cd ' ' | wc -c)
  [ "$tones" -le "$maxk" ]
}

# SETUP STEPS (joined by ' ;; ', S the setup) | EXPECTED MAXK and TONES lines. An edit to
# the sets the setup holds changes nothing, and is refused as such (a set added rather than
# replaced would change it).
cat > rows.txt <<'T'
add-osc-ntone @D S 1GHz 5 ;; edit-osc-ntone @D S S 2GHz 4 | + MAXK=[4] + TONES=[2000000000]
add-osc-ntone @D S 1GHz 5 ;; refused edit-osc-ntone @D S S 1GHz 5 | + MAXK=[5] + TONES=[1000000000]
add-osc-ntone @D S 1GHz 5 ;; edit-osc-ntone @D S S 2GHz,3GHz 4,3 | + MAXK=[4,3] + TONES=[2000000000 3000000000]
add-osc-ntone @D S 1GHz 5 2GHz 3 ;; edit-osc-ntone @D S S 1GHz 4 2GHz 2 | + MAXK=[4,2] + TONES=[1000000000 2000000000]
add-osc-ntone @D S 1GHz 5 2GHz 3 ;; edit-osc-ntone @D S S 1GHz,3GHz 4,6 | + MAXK=[4,6,3] + TONES=[1000000000 3000000000 2000000000]
add-osc-ntone @D S 1GHz,2GHz 5,3 ;; edit-osc-ntone @D S S 4GHz 2 ;; refused edit-osc-ntone @D S S 4GHz 2 | + MAXK=[2] + TONES=[4000000000]
add-osc-search @D S 1GHz 2GHz 11 3GHz 5 ;; edit-osc-search @D S S 1GHz 2GHz 11 4GHz,5GHz 6,2 | + MAXK=[6,2] + TONES=[4000000000 5000000000]
add-osc-ntone @D S 1GHz 5 ;; setup-wizard-edit @D S 'click 1254; click 12325' 'dialog 518: text 2136=0,2=4; click 1' | + MAXK=[4] + TONES=[1000000000]
add-osc-ntone @D S 1GHz 5 ;; setup-wizard-edit @D S 'click 1254; click 12325' 'dialog 518: click 1' | + MAXK=[5] + TONES=[1000000000]
add-osc-ntone @D S 1GHz 5 ;; setup-wizard-edit @D S 'click 1237; click 12325' 'dialog 518: click 1' | + MAXK=[5] + TONES=[1000000000]
add-osc-ntone @D S 1GHz,2GHz 5,3 ;; setup-wizard-edit @D S 'click 1254; click 1237; click 12325' 'dialog 518: click 1' 'dialog 518: click 1' | + MAXK=[5,3] + TONES=[1000000000 2000000000]
add-osc-ntone @D S 1GHz 5 noise=2 'FNoi=LIN 1kHz 10kHz 1kHz' ;; setup-wizard-edit @D S 'text 1224=3; click 12325' | + MAXK=[5] + TONES=[1000000000]
add-osc-ntone @D S 1GHz 5 ;; setup-wizard-edit @D S 'click 1237; click 12325' 'dialog 518: text 2136=0,2=3; click 1' | + MAXK=[5,3] + TONES=[1000000000 1000000000]
add-osc-search @D S 1GHz 2GHz 11 ;; setup-wizard-edit @D S 'text 1261=5; click 12325' |
add-osc-search @D S 1GHz 2GHz 11 ;; resonant-search-edit @D S 'click 1254; text 1261=5; click 12325' 'dialog 518: click 1' |
add-osc-search @D S 1GHz 2GHz 11 ;; resonant-search-edit @D S 'click 1254; click 12325' 'dialog 518: text 2136=0,2=4; click 1' | + MAXK=[4] + TONES=[1000000000]
T
n=0
while IFS='|' read -r steps want; do
  n=$((n + 1))
  want="${want# }"
  cp "$here/../samples/sample.tvproj" "p$n.tvproj"
  { sed "s/ ;; /\n/g; s/@D/$D/g" <<< "$steps"; printf 'setup-netlist %s S\nsave\n' "$D"; } > "s$n.txt"
  "$host" design "p$n.tvproj" "s$n.txt" > "out$n.txt" 2>&1
  check "row $n: runs ($steps)" test $? -eq 0
  got=$(osc_lines "out$n.txt")
  check "row $n: the netlist lists '$want' (got '$got')" test "${got% }" = "$want"
  check "row $n: no more tones than harmonics" tones_fit "$got"
  "$host" netlist "p$n.tvproj" "$D" S > "net$n.txt" 2>&1
  got=$(osc_lines "net$n.txt")
  check "row $n: reopened the same (got '$got')" test "${got% }" = "$want"
done < rows.txt

# An edit with the values the setup holds changes nothing (and fails, as a step that changes
# nothing of what it names); an untouched tones dialog on a setup without driven tones neither.
cp "$here/../samples/sample.tvproj" same.tvproj
printf "add-osc-ntone %s S 1GHz,2GHz 5,3 3GHz 2 noise=2 'FNoi=LIN 1kHz 10kHz 1kHz'\nsave\n" "$D" > make.txt
"$host" design same.tvproj make.txt > /dev/null 2>&1
check "same: made" test $? -eq 0
for step in "edit-osc-ntone $D S S 1GHz,2GHz 5,3 3GHz 2 noise=2 'FNoi=LIN 1kHz 10kHz 1kHz'" \
            "setup-wizard-edit $D S 'click 1254; click 1237; click 12325' 'dialog 518: click 1' 'dialog 518: click 1'"; do
  cp same.tvproj again.tvproj
  printf '%s\nsave\n' "$step" > again.txt
  "$host" design again.tvproj again.txt > again.out 2>&1
  rc=$?
  case "$step" in
    edit-*) # a step that edits what it names, changing nothing of it, fails as such
      check "same: '$step' fails, changing nothing" test "$rc" -ne 0
      check "same: '$step' says so" grep -q ": nothing of what the step names changed" again.out ;;
    *) check "same: '$step' runs" test "$rc" -eq 0 ;;
  esac
  check "same: '$step' changes nothing" cmp -s same.tvproj again.tvproj
done

# A search's bound given as a name or an expression over names: refused where it is set,
# naming the field and the text, by the step, its edit and the automation call (code 9);
# the project is unchanged and no bound is stored in its place.
cp "$here/../samples/sample.tvproj" bound.tvproj
printf 'design-variable %s x 2GHz\nadd-osc-search %s Held 1GHz 3GHz 7\nsave\n' "$D" "$D" > make.txt
"$host" design bound.tvproj make.txt > /dev/null 2>&1
check "bounds: made" test $? -eq 0
for b in x '2*x' 'x+1' xx; do
  for step in "add-osc-search $D S2 '$b' 4GHz 11|start" "add-osc-search $D S2 1GHz '$b' 11|stop" \
              "edit-osc-search $D Held Held '$b' 9GHz 5|start" "edit-osc-search $D Held Held 1GHz '$b' 5|stop" \
              "automation $D SimSetup.AddOscResonantFrequencySearch [ @SimSetup Name= R9 OscResonantFrequencyData= [ 11 '1GHz' '$b' 0 ] ]|stop" \
              "automation $D SimSetup.EditOscResonantFrequencySearch Held [ @SimSetup Name= Held OscResonantFrequencyData= [ 11 '$b' '4GHz' 0 ] ]|start"; do
    field="${step##*|}"; step="${step%|*}"
    cp bound.tvproj b.tvproj
    printf '%s\nsave\n' "$step" > b.txt
    "$host" design b.tvproj b.txt > b.out 2>&1
    status=$?
    if [[ "$step" == automation* ]]; then
      check "bounds: '$step' answers code 9" grep -q ": code 9" b.out
    else
      check "bounds: '$step' fails" test "$status" -ne 0
    fi
    check "bounds: '$step' names the $field and the text" grep -qF "the $field frequency '$b' " b.out
    check "bounds: '$step' leaves the project" cmp -s bound.tvproj b.tvproj
  done
done
# A number with a unit, or an expression of numbers, is taken and netlisted as its value.
cp bound.tvproj c.tvproj
printf "add-osc-search %s S3 '1.5GHz' '2*2GHz' 11\nsetup-netlist %s S3\nsave\n" "$D" "$D" > c.txt
"$host" design c.tvproj c.txt > c.out 2>&1
check "bounds: numbers taken" test $? -eq 0
check "bounds: netlisted as given" grep -q "freq_sweep.start=1500000000 osc.initial_guess.freq_sweep.stop=4000000000 " c.out
# A project holding a bound that names a variable (another writer's) opens and saves byte for
# byte; its statement is refused naming the bound.
sed "s/OscResonantFrequencyData(7, '1GHz', '3GHz'/OscResonantFrequencyData(7, 'x', '3GHz'/" bound.tvproj > stored.tvproj
check "stored: the bound is in place" grep -q "OscResonantFrequencyData(7, 'x', '3GHz'" stored.tvproj
cp stored.tvproj stored0.tvproj
printf 'save\n' > save.txt
"$host" design stored.tvproj save.txt > /dev/null 2>&1
check "stored: saves byte for byte" cmp -s stored.tvproj stored0.tvproj
"$host" netlist stored.tvproj "$D" Held > net.txt 2>&1
check "stored: its statement is refused" test $? -ne 0
check "stored: naming the bound" grep -qF "the start frequency 'x' is not a number" net.txt

# A time-varying noise setup stored without its tone count (another writer's) keeps its own
# reference sidebands when its page applies an edit of something else.
cp "$here/../samples/sample.tvproj" tv.tvproj
printf "add-tvnoise %s T 1GHz 5 HB Shooting 'F=LIN 1MHz 2MHz 1MHz'\nsave\n" "$D" > make.txt
"$host" design tv.tvproj make.txt > /dev/null 2>&1
sed -i "s/TVNoiseData(1, /TVNoiseData(0, /; s/TVNoiseRefSideband('1')/TVNoiseRefSideband('2')/" tv.tvproj
check "tv: stored without its count" grep -q "TVNoiseRefSideband('2')" tv.tvproj
printf "setup-wizard-edit %s T 'text 1336=0,1=LIN 1MHz 3MHz 1MHz; click 12325'\nsave\n" "$D" > tv.txt
"$host" design tv.tvproj tv.txt > tv.out 2>&1
check "tv: the edit runs" test $? -eq 0
check "tv: the sweep edited" grep -q "Data='LIN 1MHz 3MHz 1MHz'" tv.tvproj
check "tv: the reference sidebands kept" grep -q "TVNoiseRefSideband('2')" tv.tvproj

# STEP | MAKE | EDIT | SHOW | FILE | NET | GONE, one row at least for each edit step the host
# lists. MAKE gives every optional word (after an options block Opts and a design variable w);
# EDIT gives the required words only, one changed (or, in the later rows, an optional field
# too). After the edit the saved file holds each text of FILE, and the step SHOW, run on the
# reopened project, prints each text of NET and none of GONE (texts joined by ',,'; '-' none).
# The add step of MAKE made an edit step with the same words (the setup's own name as its new
# name) changes nothing: it fails as such and leaves the file.
cat > kept.txt <<'T'
edit-temperature | add-temperature @D T 300 | edit-temperature @D T T 310 | list @D | temperaturedata(0, '310') | temperatureblock 'T': .temp 36.85 | -
edit-modulation | add-modulation @D M GSM Butterworth br=2MHz | edit-modulation @D M M2 GSM Butterworth | list @D | Name='M2',,ModulationSourceDatas('GSM', 'Butterworth', 'br=2MHz') | .mod M2 GSM ( +	br=2MHz | -
edit-noise | add-noise @D N '1e9 0.5 0' '2e9 0.6 10' | edit-noise @D N N2 | list @D | Name='N2',,noisedata('1e9 0.5 0', '2e9 0.6 10') | .noisesource N2 ( +	1e9 0.5 0 +	2e9 0.6 10 ) | -
edit-nport-data | add-nport-data @D P data/load.s2p 2 | edit-nport-data @D P P2 data/load.s2p 2 | list @D | Name='P2' | .nport P2 2 | -
edit-hb1tone | add-hb1tone @D S 5 1GHz Shooting yes | edit-hb1tone @D S S 5 2GHz | setup-netlist @D S | HB1ToneData(5, '2GHz', 'Shooting', 'yes') | + METHOD=Shooting,,+ AUTO_REFINE_SOLUTION=yes,,+ TONES=2000000000 | -
edit-hbntone | add-hbntone @D S 1GHz 5 HB yes 0.01 'Pin=LIN 0 5 1' | edit-hbntone @D S S 2GHz 5 | setup-netlist @D S | HBnTone(1, 'HB', 'yes', 0.01, 'F1', '5'),,HBnValues('2GHz'),,Variable='Pin' | + METHOD=HB,,+ AUTO_REFINE_SOLUTION=yes,,+ TONES=[2000000000],,+ Pin 0 5 1 | -
edit-envelope | add-envelope @D S 1GHz 5 1us 1ns 5MHz bdf2 'Pin=LIN 0 5 1' | edit-envelope @D S S 2GHz 5 | setup-netlist @D S | EnvelopeData(1, '0', '1us', '1ns', '5MHz', 'bdf2',,EnvelopeTonesValues('2GHz'),,Variable='Pin' | + STOP=1e-06,,+ STEP=1e-09,,+ MODULATIONBW=5MHz,,+ ENVMETHOD=bdf2,,+ TONES=[2000000000],,+ Pin 0 5 1 | ENVMETHOD=trap
edit-tvnoise | add-tvnoise @D S 1GHz 5 HB Shooting 'F=LIN 1MHz 2MHz 1MHz' 'Pin=LIN 0 5 1' | edit-tvnoise @D S S 2GHz 5 | setup-netlist @D S | 'HB', false, 'Shooting',,TVNoiseTonesValues('2GHz'),,Variable='F',,Variable='Pin' | + SS_ANALYSIS=HB,,+ METHOD=Shooting,,+ 1000000 2000000 1000000,,+ SS_TONES=[2000000000],,+ Pin 0 5 1 | + LIN 1 0 0
edit-pxf | add-pxf @D S 1GHz 7 HB 2 1 'F=LIN 1MHz 10MHz 1MHz' 'Pin=LIN 0 5 1' | edit-pxf @D S S 2GHz 7 | setup-netlist @D S | PXFData(1, 'HB', false,,PXFRelHarmNums('1'),,PXFMaxSideband('2'),,Variable='F',,Variable='Pin' | + SS_ANALYSIS=HB,,+ MAXSIDEBAND=[2],,+ RELHARMNUM=[1],,+ 1000000 10000000 1000000,,+ SS_TONES=[2000000000],,+ Pin 0 5 1 | + LIN 1 0 0
edit-dc | add-dc @D S 'Pin=LIN 0 5 1' 'w=1 2' | edit-dc @D S S2 | setup-netlist @D S2 | Name='S2',,Variable='Pin',,Variable='w' | Pin 0 5 1,,w | -
edit-transient | add-transient @D S 1ns 1us 2ns 2us | edit-transient @D S S2 | setup-netlist @D S2 | Name='S2',,TransientData('1ns', '1us', '2ns', '2us') | .TRAN 2ns 2us | -
edit-lna | add-lna @D S LNAG 0.5 'F=LIN 1GHz 2GHz 0.5GHz' 'Pin=LIN 0 5 1' | edit-lna @D S S LNAGN | setup-netlist @D S | LinearFrequencyData(true, 0.5, true,,Variable='F',,Variable='Pin' | + GROUP_DELAY_PERT=0.005,,+ Pin 0 5 1,,1000000000 2000000000 500000000 | -
edit-osc | add-osc @D S 5 1GHz noise=2 options=Opts 'Pin=LIN 0 5 1' 'FNoi=LIN 1kHz 10kHz 1kHz' | edit-osc @D S S 5 2GHz | setup-netlist @D S | OscillatorData(5, '2GHz', true, 2),,OptionName='Opts',,Variable='Pin',,Variable='FNoi' | + TONES=2000000000,,+ HARMONIC_NUMBER=2,,+ 1000 10000 1000,,+ Pin 0 5 1,,tmax=5 | -
edit-osc-ntone | add-osc-ntone @D S 1GHz 5 2GHz 3 noise=2 options=Opts 'Pin=LIN 0 5 1' 'FNoi=LIN 1kHz 10kHz 1kHz' | edit-osc-ntone @D S S 3GHz 5 | setup-netlist @D S | OscillatorNtoneData(1, 1, true, 2),,OptionName='Opts',,Variable='Pin',,Variable='FNoi' | + MAXK=[5,3],,+ TONES=[3000000000 2000000000],,+ HARMONIC_NUMBER=2,,+ 1000 10000 1000,,+ Pin 0 5 1,,tmax=5 | -
edit-osc-search | add-osc-search @D S 1GHz 2GHz 11 3GHz 5 report options=Opts 'Pin=LIN 0 5 1' | edit-osc-search @D S S 1GHz 2GHz 12 | setup-netlist @D S | OscResonantFrequencyData(12, '1GHz', '2GHz', true),,OscTonesValues('3GHz'),,OptionName='Opts',,Variable='Pin' | num_steps=12,,+ TONES=[3000000000],,+ Pin 0 5 1,,tmax=5 | -
edit-options | add-options @D O hb_stop=7 | edit-options @D O O2 | setup-list @D | Name='O2',,hb_stop | SimSetup 'O2':.OPTIONS hb.initial_guess.transient.tmax=7 | -
edit-alter | add-alter @D A 'a1=.param w=2mm' | edit-alter @D A A2 | alter-text @D A2 | Name='A2',,Alter('a1', V='.param w=2mm') | .param w=2mm | -
edit-alter | add-alter @D A 'a1=.param w=2mm' 'a2=.param w=3mm' | edit-alter @D A A 'a1=.param w=4mm' | alter-text @D A | Alter('a1', V='.param w=4mm') | .param w=4mm | w=2mm,,w=3mm
edit-library | add-library @D L models/l.lib 0 fast | edit-library @D L L2 models/l.lib 0 | list @D | name='L2',,section='fast' | l.lib" fast | -
edit-osc | add-osc @D S 5 1GHz noise=2 'FNoi=LIN 1kHz 10kHz 1kHz' | edit-osc @D S S 5 1GHz noise=off | setup-netlist @D S | OscillatorData(5, '1GHz', false, 2),,Variable='FNoi' | + TONES=1000000000 | HARMONIC_NUMBER
edit-osc-search | add-osc-search @D S 1GHz 2GHz 11 report | edit-osc-search @D S S 1GHz 2GHz 11 report=off | setup-netlist @D S | OscResonantFrequencyData(11, '1GHz', '2GHz', false) | num_steps=11 | -
edit-envelope | add-envelope @D S 1GHz 5 1us 1ns 5MHz bdf2 'Pin=LIN 0 5 1' | edit-envelope @D S S 1GHz 5 2us | setup-netlist @D S | EnvelopeData(1, '0', '2us', '1ns', '5MHz', 'bdf2' | + STOP=2e-06,,+ STEP=1e-09,,+ ENVMETHOD=bdf2,,+ Pin 0 5 1 | -
edit-pxf | add-pxf @D S 1GHz 7 HB 2 1 'F=LIN 1MHz 10MHz 1MHz' | edit-pxf @D S S 1GHz 7 HB 3 | setup-netlist @D S | PXFMaxSideband('3'),,PXFRelHarmNums('1') | + MAXSIDEBAND=[3],,+ RELHARMNUM=[1] | MAXSIDEBAND=[2]
edit-dc | add-dc @D S 'Pin=LIN 0 5 1' 'w=1 2' | edit-dc @D S S 'Pin=LIN 0 3 1' | setup-netlist @D S | Variable='Pin' | Pin 0 3 1 | w 1 2,,Pin 0 5 1
edit-noise | add-noise @D N '1e9 0.5 0' '2e9 0.6 10' | edit-noise @D N N '3e9 0.7 1' | list @D | noisedata('3e9 0.7 1') | .noisesource N ( +	3e9 0.7 1 ) | 1e9 0.5 0
edit-modulation | add-modulation @D M GSM Butterworth br=2MHz | edit-modulation @D M M GSM Butterworth br=3MHz | list @D | ModulationSourceDatas('GSM', 'Butterworth', 'br=3MHz') | br=3MHz | br=2MHz
edit-library | add-library @D L models/l.lib 0 fast | edit-library @D L L models/l.lib 0 '' | list @D | section='' | .inc | l.lib" fast
edit-options | add-options @D O hb_stop=7 | edit-options @D O O hb_stop=9 | setup-list @D | Name='O' | tmax=9 | tmax=7
T
"$host" help design > help.txt 2>&1
awk '/^  edit-/ { print $1 }' help.txt | sort -u > listed.txt
check "help lists edit steps" test -s listed.txt
awk -F' [|] ' '{ print $1 }' kept.txt | sort -u > named.txt
rows_match listed.txt named.txt "edit step"
# Each edit step's help says that the words it leaves out keep what is held.
while read -r step; do
  check "help of $step: the words left out keep what is held" \
    bash -c "grep -A1 '^  $step ' help.txt | grep -qE 'words left out keep what the (setup|block) holds'"
done < listed.txt
has_all() { # file, texts joined by ',,'
  local t rest="$2"
  [ "$rest" = "-" ] && return 0
  while [ -n "$rest" ]; do
    t="${rest%%,,*}"; [ "$t" = "$rest" ] && rest="" || rest="${rest#*,,}"
    grep -qF -- "$t" "$1" || { echo "  missing in $1: $t"; return 1; }
  done
}
has_none() { # file, texts joined by ',,'
  local t rest="$2"
  [ "$rest" = "-" ] && return 0
  while [ -n "$rest" ]; do
    t="${rest%%,,*}"; [ "$t" = "$rest" ] && rest="" || rest="${rest#*,,}"
    ! grep -qF -- "$t" "$1" || { echo "  still in $1: $t"; return 1; }
  done
}
k=0
while IFS='|' read -r step make edit show file net gone; do
  k=$((k + 1))
  trim() { local x="${1# }"; printf '%s' "${x% }"; }
  step=$(trim "$step"); make=$(trim "$make"); edit=$(trim "$edit"); show=$(trim "$show")
  file=$(trim "$file"); net=$(trim "$net"); gone=$(trim "$gone")
  cp "$here/../samples/sample.tvproj" "k$k.tvproj"
  printf 'design-variable %s w 1\nadd-options %s Opts hb_stop=5\n%s\nsave\n' "$D" "$D" "${make//@D/$D}" > "km$k.txt"
  "$host" design "k$k.tvproj" "km$k.txt" > "kmo$k.txt" 2>&1
  check "kept $k ($step): made ($make)" test $? -eq 0
  cp "k$k.tvproj" "made$k.tvproj"
  printf '%s\nsave\n' "${edit//@D/$D}" > "ke$k.txt"
  "$host" design "k$k.tvproj" "ke$k.txt" > "keo$k.txt" 2>&1
  check "kept $k ($step): edited ($edit)" test $? -eq 0
  check "kept $k ($step): the file holds what the edit left and gave" has_all "k$k.tvproj" "$file"
  printf '%s\n' "${show//@D/$D}" > "ks$k.txt"
  "$host" design "k$k.tvproj" "ks$k.txt" > "kso$k.txt" 2>&1
  check "kept $k ($step): '$show' runs" test $? -eq 0
  check "kept $k ($step): '$show' shows what the edit left and gave" has_all "kso$k.txt" "$net"
  check "kept $k ($step): '$show' shows nothing the edit replaced" has_none "kso$k.txt" "$gone"
  # The add made an edit with its own words: nothing changes, and the step fails as such.
  add="${make//@D/$D}"
  read -r verb design name words <<< "$add"
  same="edit-${verb#add-} $design $name $name $words"
  cp "made$k.tvproj" "same$k.tvproj"
  printf '%s\nsave\n' "$same" > "kx$k.txt"
  "$host" design "same$k.tvproj" "kx$k.txt" > "kxo$k.txt" 2>&1
  check "kept $k ($step): '$same' fails, changing nothing" test $? -ne 0
  check "kept $k ($step): '$same' says so" grep -q ": nothing of what the step names changed" "kxo$k.txt"
  check "kept $k ($step): '$same' leaves the file" cmp -s "made$k.tvproj" "same$k.tvproj"
done < kept.txt

# The host's help says how a search takes its bounds.
check "help tells the bounds" grep -A1 "^  add-osc-search" help.txt | grep -q "a name or an expression over names is refused"
finish
