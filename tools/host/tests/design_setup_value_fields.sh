#!/usr/bin/env bash
# Every setup field whose value is of a known kind, as the system's own table lists it when
# the test runs ('value-kinds': "setup ADDCOMMAND FIELD KIND [optional]"), walked through the
# routes that set it: the add and edit design steps, the automation members and the setup
# wizard's pages. Each cell tries one column of texts; a route takes a text exactly when the
# field's kind does, so no route stores what another refuses. A field of the table without a
# row here fails. A project holding a stored value of another kind opens and saves byte for
# byte, and its setup's statement is refused naming the value.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

texts=(3G 3n 3F 5ns '' nan inf 1e400 0x10 '3,5' 3 3GHz)
# Whether a field of the kind takes the text: a frequency or a time a bare number, a scale
# letter or a number with a unit of its kind; a count or a number of any kind only a decimal
# number; a sweep's value any number with or without unit, and a comma list of them; an
# optional field also the empty text; a choice only a word its page offers (none of the texts);
# nothing unreadable or not finite.
takes() { # KIND FIELD OPTIONAL TEXT
  [ "$4" = '' ] && { [ "$3" = optional ]; return; }
  if [ "$2" = sweep-value ]; then
    case "$4" in 3G | 3n | 3F | 5ns | 3 | 3GHz | '3,5') return 0 ;; *) return 1 ;; esac
  fi
  case "$1:$4" in
    Frequency:3G | Frequency:3n | Frequency:3 | Frequency:3GHz) return 0 ;;
    Time:3G | Time:3n | Time:3 | Time:5ns) return 0 ;;
    Count:3 | Number:3) return 0 ;;
    *) return 1 ;;
  esac
}

# The routes of each field: "ADDCOMMAND FIELD|ROUTE|TEMPLATE". ROUTE is step (a design step;
# {N} is the setup's name, {Q} the text quoted, {T} the text as it stands inside a quoted word),
# auto (an automation member, answering 0 or 9) or wizard (a new setup through the wizard:
# Finish takes it or it stays, so the setup is there or not). 'list' after the route: the
# route writes a list with commas, so '3,5' is two entries there and is not tried. The
# sweeps are the base's, one check for every kind: a kind whose steps take no sweep has its
# sweep values set through the DC setup's step.
cat > rows.txt <<'R'
AddHB1Tone tone|step|add-hb1tone Mix {N} 7 {Q}
AddHB1Tone tone|auto|automation Mix SimSetup.AddHB1Tone [ @SimSetup Name= {N} HB1ToneData= [ 7 {Q} '' '' ] ]
AddHB1Tone highest-harmonic|step|add-hb1tone Mix {N} {Q} 1GHz
AddHB1Tone highest-harmonic|auto|automation Mix SimSetup.AddHB1Tone [ @SimSetup Name= {N} HB1ToneData= [ {Q} 1GHz '' '' ] ]
AddHB1Tone sweep-value|step|add-dc Mix {N} 'x={T}'
AddTransient step|step|add-transient Mix {N} {Q} 10ns
AddTransient step|auto|automation Mix SimSetup.AddTransient [ @SimSetup Name= {N} TransientData= [ {Q} 10ns ] ]
AddTransient stop|step|add-transient Mix {N} 0.1ns {Q}
AddTransient stop|auto|automation Mix SimSetup.AddTransient [ @SimSetup Name= {N} TransientData= [ 0.1ns {Q} ] ]
AddTransient sweep-value|step|add-dc Mix {N} 'x={T}'
AddHBnTone tone|step list|add-hbntone Mix {N} {Q} 3
AddHBnTone highest-harmonic|step list|add-hbntone Mix {N} 1GHz {Q}
AddHBnTone trim-tolerance|step|add-hbntone Mix {N} 1GHz 3 HB No {Q}
AddHBnTone sweep-value|step|add-hbntone Mix {N} 1GHz 3 'x={T}'
AddEnvelopeSetup tone|step list|add-envelope Mix {N} {Q} 3
AddEnvelopeSetup highest-harmonic|step list|add-envelope Mix {N} 1GHz {Q}
AddEnvelopeSetup start-time|auto|automation Mix SimSetup.AddEnvelopeSetup [ @SimSetup Name= {N} EnvelopeData= [ 1 {Q} 1e-8 '' '' trap '' '' 0 ] EnvelopeMaxkValues= [ F1 3 ] EnvelopeTonesValues= [ 1GHz ] ]
AddEnvelopeSetup stop-time|step|add-envelope Mix {N} 1GHz 3 {Q}
AddEnvelopeSetup stop-time|wizard|setup-wizard Mix 'select 3007=Envelope Analysis; text 3009={N}; click 12324; text 1280={T}; click 1236; click 12325' 'dialog 518: text 1163=1; click 1'
AddEnvelopeSetup maximum-time-step|step|add-envelope Mix {N} 1GHz 3 1e-8 {Q}
AddEnvelopeSetup maximum-time-step|wizard|setup-wizard Mix 'select 3007=Envelope Analysis; text 3009={N}; click 12324; text 1281={T}; click 1236; click 12325' 'dialog 518: text 1163=1; click 1'
AddEnvelopeSetup modulation-bandwidth|step|add-envelope Mix {N} 1GHz 3 1e-8 1e-9 {Q}
AddEnvelopeSetup modulation-bandwidth|wizard|setup-wizard Mix 'select 3007=Envelope Analysis; text 3009={N}; click 12324; text 1282={T}; click 1236; click 12325' 'dialog 518: text 1163=1; click 1'
AddEnvelopeSetup trim-tolerance|auto|automation Mix SimSetup.AddEnvelopeSetup [ @SimSetup Name= {N} EnvelopeData= [ 1 0 1e-8 '' '' trap '' '' {Q} ] EnvelopeMaxkValues= [ F1 3 ] EnvelopeTonesValues= [ 1GHz ] ]
AddEnvelopeSetup sweep-value|step|add-envelope Mix {N} 1GHz 3 'x={T}'
AddLinearNetworkAnalysis group-delay-perturbation|step|add-lna Mix {N} LNAG {Q}
AddLinearNetworkAnalysis sweep-value|step|add-lna Mix {N} LNA 'x={T}'
AddTVNoise tone|step list|add-tvnoise Mix {N} {Q} 3
AddTVNoise highest-harmonic|step list|add-tvnoise Mix {N} 1GHz {Q}
AddTVNoise relative-harmonic-number|auto|automation Mix SimSetup.AddTVNoise [ @SimSetup Name= {N} TVNoiseData= [ 1 '' '' '' '' HB false '' '' 0 ] TVNoiseMaxkValues= [ F1 3 ] TVNoiseTonesValues= [ 1GHz ] TVNoiseRelHarmNums= [ {Q} ] TVNoiseRefSideband= [ 1 ] ]
AddTVNoise reference-sideband|auto|automation Mix SimSetup.AddTVNoise [ @SimSetup Name= {N} TVNoiseData= [ 1 '' '' '' '' HB false '' '' 0 ] TVNoiseMaxkValues= [ F1 3 ] TVNoiseTonesValues= [ 1GHz ] TVNoiseRefSideband= [ {Q} ] ]
AddTVNoise trim-tolerance|auto|automation Mix SimSetup.AddTVNoise [ @SimSetup Name= {N} TVNoiseData= [ 1 '' '' '' '' HB false '' '' {Q} ] TVNoiseMaxkValues= [ F1 3 ] TVNoiseTonesValues= [ 1GHz ] TVNoiseRefSideband= [ 1 ] ]
AddTVNoise sweep-value|step|add-tvnoise Mix {N} 1GHz 3 'x={T}'
AddPXFSetup tone|step list|add-pxf Mix {N} {Q} 3
AddPXFSetup highest-harmonic|step list|add-pxf Mix {N} 1GHz {Q}
AddPXFSetup relative-harmonic-number|step list|add-pxf Mix {N} 1GHz 3 HB 1 {Q}
AddPXFSetup maximum-sideband|step list|add-pxf Mix {N} 1GHz 3 HB {Q}
AddPXFSetup trim-tolerance|auto|automation Mix SimSetup.AddPXFSetup [ @SimSetup Name= {N} PXFData= [ 1 HB false '' '' {Q} ] PXFMaxkValues= [ F1 3 ] PXFTonesValues= [ 1GHz ] ]
AddPXFSetup sweep-value|step|add-pxf Mix {N} 1GHz 3 'x={T}'
AddOscillatorAnalysis tone|step|add-osc Mix {N} 7 {Q}
AddOscillatorAnalysis highest-harmonic|step|add-osc Mix {N} {Q} 1GHz
AddOscillatorAnalysis noise-harmonic|step|add-osc Mix {N} 7 1GHz 'noise={T}'
AddOscillatorAnalysis sweep-value|step|add-osc Mix {N} 7 1GHz 'x={T}'
AddOscillatorNtoneAnalysis oscillator-tone|step list|add-osc-ntone Mix {N} {Q} 3
AddOscillatorNtoneAnalysis oscillator-highest-harmonic|step list|add-osc-ntone Mix {N} 1GHz {Q}
AddOscillatorNtoneAnalysis driven-tone|step list|add-osc-ntone Mix {N} 1GHz 3 {Q} 3
AddOscillatorNtoneAnalysis driven-highest-harmonic|step list|add-osc-ntone Mix {N} 1GHz 3 2GHz {Q}
AddOscillatorNtoneAnalysis noise-harmonic|step|add-osc-ntone Mix {N} 1GHz 3 'noise={T}'
AddOscillatorNtoneAnalysis sweep-value|step|add-osc-ntone Mix {N} 1GHz 3 'x={T}'
AddOscResonantFrequencySearch tone|step list|add-osc-search Mix {N} 1GHz 2GHz 10 {Q} 3
AddOscResonantFrequencySearch highest-harmonic|step list|add-osc-search Mix {N} 1GHz 2GHz 10 1GHz {Q}
AddOscResonantFrequencySearch start-frequency|step|add-osc-search Mix {N} {Q} 2GHz 10
AddOscResonantFrequencySearch stop-frequency|step|add-osc-search Mix {N} 1GHz {Q} 10
AddOscResonantFrequencySearch number-of-steps|step|add-osc-search Mix {N} 1GHz 2GHz {Q}
AddOscResonantFrequencySearch sweep-value|step|add-osc-search Mix {N} 1GHz 2GHz 10 'x={T}'
AddHB1Tone method|step|add-hb1tone Mix {N} 7 1GHz {Q}
AddHB1Tone auto-refine-solution|step|add-hb1tone Mix {N} 7 1GHz HB {Q}
AddHBnTone method|step|add-hbntone Mix {N} 1GHz 3 {Q}
AddHBnTone auto-refine-solution|step|add-hbntone Mix {N} 1GHz 3 HB {Q}
AddEnvelopeSetup envelope-method|step|add-envelope Mix {N} 1GHz 3 1e-8 1e-9 1MHz {Q}
AddEnvelopeSetup method|auto|automation Mix SimSetup.AddEnvelopeSetup [ @SimSetup Name= {N} EnvelopeData= [ 1 0 1e-8 '' '' trap {Q} '' 0 ] EnvelopeMaxkValues= [ F1 3 ] EnvelopeTonesValues= [ 1GHz ] ]
AddEnvelopeSetup auto-refine-solution|auto|automation Mix SimSetup.AddEnvelopeSetup [ @SimSetup Name= {N} EnvelopeData= [ 1 0 1e-8 '' '' trap '' {Q} 0 ] EnvelopeMaxkValues= [ F1 3 ] EnvelopeTonesValues= [ 1GHz ] ]
AddTVNoise steady-state-analysis|step|add-tvnoise Mix {N} 1GHz 3 {Q}
AddTVNoise method|step|add-tvnoise Mix {N} 1GHz 3 HB {Q}
AddTVNoise auto-refine-solution|auto|automation Mix SimSetup.AddTVNoise [ @SimSetup Name= {N} TVNoiseData= [ 1 '' '' '' '' HB false '' {Q} 0 ] TVNoiseMaxkValues= [ F1 3 ] TVNoiseTonesValues= [ 1GHz ] TVNoiseRefSideband= [ 1 ] ]
AddPXFSetup steady-state-analysis|step|add-pxf Mix {N} 1GHz 3 {Q}
AddPXFSetup method|auto|automation Mix SimSetup.AddPXFSetup [ @SimSetup Name= {N} PXFData= [ 1 HB false {Q} '' 0 ] PXFMaxkValues= [ F1 3 ] PXFTonesValues= [ 1GHz ] ]
AddPXFSetup auto-refine-solution|auto|automation Mix SimSetup.AddPXFSetup [ @SimSetup Name= {N} PXFData= [ 1 HB false '' {Q} 0 ] PXFMaxkValues= [ F1 3 ] PXFTonesValues= [ 1GHz ] ]
R

# The fixture and the table of fields.
cat > build.txt <<'S'
new-design Mix
place-port Mix P1 in
value-kinds Mix
save
S
"$host" design base.tvproj build.txt > build.out 2>&1
check "fixture built" test $? -eq 0
grep '^setup ' build.out > fields.txt
check "the table lists setup fields" grep -q '^setup AddEnvelopeSetup modulation-bandwidth Frequency optional$' fields.txt
check "the table lists the sweep values" grep -q '^setup AddDCAnalysis sweep-value Number$' fields.txt
# Every field has a row, and every row a field.
awk '{ print $2 " " $3 }' fields.txt | sort -u > listed.txt
# The DC setup's only field is its sweeps' values: its rows are the sweep rows of the others.
grep -v '^AddDCAnalysis ' listed.txt > listed-rows.txt
cut -d'|' -f1 rows.txt | sort -u > rowed.txt
rows_match listed-rows.txt rowed.txt "the setup field"

# One script holds every cell. A design step's text the field refuses is wrapped in
# "refused" (the script fails when such a step is taken); the automation members answer a
# code each, in the order of codes.txt; a wizard that took its text leaves the setup there.
n=0
: > codes.txt
: > present.txt
: > absent.txt
{
  while IFS='|' read -r field route template; do
    set -- $(grep "^setup ${field} " fields.txt)
    kind="$4" optional="${5:-}" name="$3"
    for t in "${texts[@]}"; do
      case "$route" in *list*) [ "$t" = '3,5' ] && continue ;; esac
      n=$((n + 1))
      s="S$n"
      line="${template//\{N\}/$s}"
      line="${line//\{Q\}/\'$t\'}"
      line="${line//\{T\}/$t}"
      if takes "$kind" "$name" "$optional" "$t"; then ok=1; else ok=0; fi
      case "$route" in
        step*) [ "$ok" = 1 ] && echo "$line" || echo "refused $line" ;;
        auto*) echo "$( ((ok)) || echo "refused ")$line"; echo "$((ok ? 0 : 9))" >> codes.txt ;;
        wizard*) if [ "$ok" = 1 ]; then echo "$line"; echo "$s" >> present.txt; else echo "refused $line"; echo "$s" >> absent.txt; fi ;;
      esac
    done
  done < rows.txt
  echo save
} > cells.txt
cp base.tvproj cells.tvproj
"$host" design cells.tvproj cells.txt > cells.out 2> cells.err
check "cells: each text taken or refused as its field's kind says" test $? -eq 0
grep -oE '^Add[A-Za-z0-9]*: code [0-9]+' cells.out | sed 's/.*code //' > answered.txt
check "automation: 0 for each taken text, 9 for each refused one" cmp -s codes.txt answered.txt
# The design's setups (a block with a SimSetupID; the host's own setup records have none).
awk "/\\{ 'SimSetup'/ { id = 0 } /SimSetupID=/ { id = 1 } id && /Name='S[0-9]+'/ { print }" cells.tvproj |
  grep -oE 'S[0-9]+' | sort -u > made.txt
check "the wizard made each setup whose text it took" test -z "$(sort present.txt | comm -23 - made.txt)"
check "the wizard made none whose text it refused" test -z "$(sort absent.txt | comm -12 - made.txt)"
# Each refusal of a step or a setup command names the value, or tells the empty one: an
# empty field, a missing sweep value, lists of unequal length. A wizard's page refuses a
# field as the user leaves it, and its step tells the page's own words after the reason.
check "every refusal names its value" \
  test "$(grep -c -e "^refused: .*\('\(3G\|3n\|3F\|5ns\|nan\|inf\|1e400\|0x10\|3,5\|3GHz\|3\|x=\)'\|empty\|''\)" \
    -e '^refused: setup-wizard: dialog [0-9]*: control [0-9]* did not take the action (.*)$' cells.out)" \
    -eq "$(grep -c '^refused ' cells.txt)"

# The issue's own cases: an automation item of another type than its field is read as the
# value it denotes or refused, never dropped.
# A noise source's offsets are frequencies and its other values finite numbers.
cat > cases.txt <<'S'
automation Mix SimSetup.AddHB1Tone [ @SimSetup Name= H9 HB1ToneData= [ 7 2e9 '' '' ] ]
automation Mix SimSetup.AddOscResonantFrequencySearch [ @SimSetup Name= R9 OscResonantFrequencyData= [ 11 3 '5GHz' 0 ] ]
refused add-noise Mix N1 'nan 1 1'
refused add-noise Mix N2 '5ns 1 1'
refused add-noise Mix N3 '1GHz inf 1'
refused add-noise Mix N4 'FDEV=1kHz 5ns '
add-noise Mix N5 '1GHz -80 -120' 'FDEV=1kHz 10kHz '
save
S
cp base.tvproj cases.tvproj
"$host" design cases.tvproj cases.txt > cases.out 2>&1
check "cases: run" test $? -eq 0
check "a noise offset of another kind is refused naming it" grep -q "Noise source 'N2': the offset '5ns' is not a frequency" cases.out
check "a number given for a tone is read as its value" grep -q "HB1ToneData(7, '2000000000'" cases.tvproj
check "a search's items of other types are read as the values they denote" \
  grep -q "OscResonantFrequencyData(11, '3', '5GHz', false)" cases.tvproj

# A project holding a setup's value of another kind (another writer's): it opens and saves
# byte for byte, the setup's statement is refused naming the value, and an edit of the setup
# that keeps it is refused.
sed "s/HB1ToneData(7, '2000000000'/HB1ToneData(7, '5ns'/" cases.tvproj > stored.tvproj
check "the stored value is in place" grep -q "HB1ToneData(7, '5ns'" stored.tvproj
cp stored.tvproj stored0.tvproj
printf 'save\n' > again.txt
"$host" design stored.tvproj again.txt > again.out 2>&1
check "a stored value of another kind saves byte for byte" cmp -s stored.tvproj stored0.tvproj
printf 'setup-netlist Mix H9\n' > net.txt
"$host" design stored.tvproj net.txt > net.out 2>&1
check "its statement is refused" test $? -ne 0
check "the refusal names the value" grep -q "setup 'H9': the tone '5ns' is not a frequency" net.out
printf "refused edit-hb1tone Mix H9 H9 5 '5ns'\nedit-hb1tone Mix H9 H9 5 1GHz\nsetup-netlist Mix H9\nsave\n" > fix.txt
"$host" design stored.tvproj fix.txt > fix.out 2>&1
check "an edit giving a value of the kind mends it" test $? -eq 0
finish
