#!/usr/bin/env bash
# An edit of a setup replaces the tone sets it is given and keeps what it is not given; a
# setup page writes back what the setup holds and what the user entered, never its own
# default tone into a set that held none, whether its tone editor was confirmed, edited or
# not opened; a resonant search's bound that is a name or an expression over names is
# refused, naming the field and the text, and nothing changes. Each case on a fresh copy of
# the sample project: in the listing, the netlist and the reopened file.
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

# The host's help says how a search takes its bounds.
"$host" help design > help.txt 2>&1
check "help tells the bounds" grep -A1 "^  add-osc-search" help.txt | grep -q "a name or an expression over names is refused"
finish
