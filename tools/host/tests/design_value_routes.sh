#!/usr/bin/env bash
# One column of texts walked through every route that takes a value of a kind: the value
# fields with a unit box (the sweep editor's start in GHz, the transient and envelope stop in
# ns; and for the scale letters the oscillator options' and the resonant search's start in GHz
# and the substrate's H in mm), the tone editor's cells, the source grid's value cell, and the design steps and
# automation calls (temperature blocks added and edited, a port's noise temperature and
# impedance, a one-tone setup's tone, a resonant search's start). Each route takes or refuses
# each text as its kind says, and takes a name or an expression (a defined variable x, an
# undefined xx, 1/2, (5ns), 2*5ns) exactly when its field takes names: a constant expression is
# of the kind of its units; a text with a scale letter is read in SI units, never scaled by
# the unit box's unit once more; what a route refuses leaves the project as it was, and the
# project saved after the walk opens and saves byte for byte.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Mix
new-design Cold
place-port Mix P1 in
place-source Mix V1 vdc vdd 0
design-variable Mix x 5
add-transient Mix Tr 0.1ns 10ns
add-envelope Mix Env 1GHz 7 10ns
add-lna Mix LNA LNA
add-temperature Mix Temp 25cel
save
S
"$host" design base.tvproj build.txt > build.out 2>&1
check "fixture built" test $? -eq 0

texts=(3G 3n 3F 5ns '' nan inf 1e400 3 3GHz x xx 1/2 '(5ns)' '2*5ns')
# The texts each kind takes; every other text of the column is refused.
declare -A takes=(
  [temperature]=" 3G 3n 3 "
  [resistance]=" 3G 3n 3 "
  [frequency]=" 3G 3n 3 3GHz "
  [time]=" 3G 3n 3 5ns "
  [voltage]=" 3G 3n 3 "
)
# A field that takes names and expressions (KIND+names) takes the defined x and 1/2 too, and a
# constant expression of its kind; a field of numbers only (KIND) none of them. No route
# takes the undefined xx.
taken() { # KIND[+names] TEXT
  local kind="${1%+names}"
  case "$2" in
    x | 1/2 | '2*x') [ "$kind" != "$1" ] ;;
    xx) return 1 ;;
    '(5ns)' | '2*5ns') [ "$kind" != "$1" ] && [ "$kind" = time ] ;;
    *) [[ "${takes[$kind]}" == *" $2 "* ]] ;;
  esac
}
# The texts a resonant search's start is tried with (its fields taking names are walked elsewhere).
search_text() { case "$1" in x | xx | 1/2 | '(5ns)' | '2*5ns') return 1 ;; esac; }
# Runs the script NAME.txt on a copy of the project FROM saved as NAME.tvproj; what the host
# says in NAME.out and NAME.err.
run_on_copy() { # NAME FROM
  cp "$2" "$1.tvproj"
  "$host" design "$1.tvproj" "$1.txt" > "$1.out" 2> "$1.err"
}

# The steps of one route for one text: a taken text as the step, a refused one wrapped in
# "refused" (the script fails when such a step is taken). $t is the text as a script word.
{
  for t in "${texts[@]}"; do
    q="'$t'"
    for route in "add-temperature Cold T $q|remove Cold T|temperature" "edit-temperature Mix Temp Temp $q||temperature" \
                 "port-noise Mix P1 on $q||temperature" "port-impedance Mix P1 $q 0||resistance" \
                 "add-hb1tone Mix H 7 $q|setup-remove Mix H|frequency+names" \
                 "add-osc-search Mix S $q 5GHz 11|setup-remove Mix S|frequency"; do
      IFS='|' read -r step undo kind <<< "$route"
      [[ "$step" == add-osc-search* ]] && ! search_text "$t" && continue
      if taken "$kind" "$t"; then
        echo "$step"
        [ -n "$undo" ] && echo "$undo"
      else
        echo "refused $step"
      fi
    done
  done
  echo save
} > steps.txt
run_on_copy steps base.tvproj
check "steps: each taken or refused as its kind says" test $? -eq 0
check "steps: every refusal names its value" \
  test "$(grep -c "^refused: .*'\(3F\|5ns\|nan\|inf\|1e400\|3GHz\|x\|xx\|1/2\|(5ns)\|2\*5ns\)'\|^refused: .*empty" steps.out)" -eq "$(grep -c '^refused ' steps.txt)"
check "steps: a temperature of another kind named" grep -q "^refused: '3F' is not a temperature.$" steps.out
check "steps: a tone of another kind named" grep -q "^refused: .*the tone '5ns' is not a frequency.$" steps.out
check "steps: a search start that is no number" grep -q "^refused: .*the start frequency 'nan' is not a finite number.$" steps.out
check "steps: the impedance part named" grep -q "^refused: the real part of the impedance: '5ns' is not a resistance." steps.out
check "steps: a tone of a constant expression of another kind named" grep -q "^refused: .*the tone '2\*5ns' is not a frequency.$" steps.out
check "steps: a tone naming no variable named" grep -q "^refused: .*the tone 'xx' cannot be read as a frequency.$" steps.out
check "steps: an impedance that is no number named" \
  grep -q "^refused: the real part of the impedance: '1/2' is not a number: the field takes no name or expression." steps.out
check "steps: the last taken temperature kept" grep -q "temperaturedata(0, '3GHz')\|temperaturedata(0, '3')" steps.tvproj

# The dialogs: a refused text leaves the dialog by Cancel, a taken one by OK or Finish. The
# wizard's time fields and the sweep's start take numbers only; the tone editor's cells and the
# source grid's value names and expressions.
# Writes the dialog steps of each text given; counts the Cancels and refusals expected.
dialog_steps() { # TEXT...
  wizard_cancels=0 source_cancels=0 tone_refusals=0
  for t in "$@"; do
    if taken time "$t"; then
      echo "setup-wizard-edit Mix Tr 'text 1350=$t; click 12325'"
      echo "setup-wizard-edit Mix Env 'text 1280=$t; click 12325'"
    else
      echo "setup-wizard-edit Mix Tr 'text 1350=$t; click 12325; click 2'"
      echo "setup-wizard-edit Mix Env 'text 1280=$t; click 12325; click 2'"
      wizard_cancels=$((wizard_cancels + 2))
    fi
    if taken frequency "$t"; then
      echo "setup-wizard-edit Mix LNA 'click 1123; click 12325' 'dialog 225: select 1144=F; click 1149; text 1154=$t; select 1383=GHz; text 1155=5; select 1375=GHz; text 1163=11; click 1159; click 1'"
    else
      # An empty start leaves the sweep's Add button off: a click the step does not take.
      wizard_cancels=$((wizard_cancels + 1))
      [ -n "$t" ] || printf 'refused '
      echo "setup-wizard-edit Mix LNA 'click 1123; click 2' 'dialog 225: select 1144=F; click 1149; text 1154=$t; select 1383=GHz; text 1155=5; select 1375=GHz; text 1163=11; click 1159; click 2'"
    fi
    # A text the tone editor's cell does not take fails the step.
    refused=""
    if ! taken frequency+names "$t"; then refused="refused "; tone_refusals=$((tone_refusals + 1)); fi
    echo "${refused}setup-wizard-edit Mix Env 'click 1236; click 12325' 'dialog 518: text 2136=0,1=$t; click 1'"
    if taken voltage+names "$t"; then
      echo "source-item-edit Mix vdc1 'text 1121=0,1=$t; click 1'"
    else
      echo "source-item-edit Mix vdc1 'text 1121=0,1=$t; click 1; click 2'"
      source_cancels=$((source_cancels + 1))
    fi
  done
}
check_cancels() { # NAME: the Cancels and refusals of NAME.out as dialog_steps counted them
  check "$1: each refused text left its dialog by Cancel" \
    test "$(grep -c '^  dialog 3010 Cancel$' "$1.out")" -eq "$wizard_cancels" -a \
         "$(grep -c '^  dialog 221 Cancel$' "$1.out")" -eq "$source_cancels"
  check "$1: the tone editor refused the texts that are no frequency" \
    test "$(grep -c 'problem: control 2136 did not take the action' "$1.out")" -eq "$tone_refusals"
}
{
  dialog_steps 3G 3n 3F 5ns '' nan inf 1e400 3 3GHz
  echo save
} > dialogs.txt
run_on_copy dialogs steps.tvproj
check "dialogs: run" test $? -eq 0
check "dialogs: no number scaled by a prefixed unit" \
  test "$(grep -cE "[0-9]e-?[0-9]+(GHz|MHz|kHz|THz|ns|ps|us|ms|fs|nm|um|mm|cm|km)" dialogs.tvproj)" -eq 0
check_cancels dialogs
check "dialogs: a time in a frequency field named for its unit" grep -q "^    box: Invalid unit type.$" dialogs.out
check "dialogs: an emptied stop named" grep -q "^    box: 'Time Stop' is empty.$" dialogs.out
check "dialogs: the sweep starts in SI units (3G, 3n, 3, 3GHz)" \
  grep -q "Data='LINC 3GHz 5GHz 11 LINC 3e-9Hz 5GHz 11 LINC 3GHz 5GHz 11 LINC 3GHz 5GHz 11'" dialogs.tvproj
check "dialogs: the last stop times taken" grep -q "TransientData('0.1ns', '3ns')" dialogs.tvproj
check "dialogs: the envelope's" grep -q "EnvelopeData(1, '0', '3ns', " dialogs.tvproj
check "dialogs: the last tone taken" grep -q "EnvelopeTonesValues('3GHz')" dialogs.tvproj
# 3n read in SI units redraws the row as 3 nV; the bare 3 after it takes that unit.
check "dialogs: the last source value taken" grep -q "Prop('v', 'Value', '3nV'" dialogs.tvproj

# The names and expressions through the same dialogs.
{
  dialog_steps x xx 1/2 '(5ns)' '2*5ns' '2*x'
  # A name and an expression over it, each kept as typed in the source grid (never the
  # variable's value) and netlisted so.
  echo "source-item-edit Mix vdc1 'text 1121=0,1=x; click 1'"
  echo "nport-netlist Mix"
  echo "save names_x.tvproj"
  echo "source-item-edit Mix vdc1 'text 1121=0,1=2*x; click 1'"
  # A source whose parameter holds a name set by a step confirms its dialog after another
  # row changed.
  echo "place-source Mix V2 VSIN a 0"
  echo "source-set Mix VSIN1 f x"
  echo "source-item-edit Mix VSIN1 'text 1121=0,1=2; click 1'"
  echo "nport-netlist Mix"
  echo save
} > names.txt
run_on_copy names dialogs.tvproj
check "names: run" test $? -eq 0
check_cancels names
check "names: a name in a field of numbers only told" grep -q "^Invalid value, only a number is accepted. $" names.out
check "names: the tone editor took a name and an expression" grep -q "EnvelopeTonesValues('2\\*x')" names.tvproj
check "names: the source grid keeps a name as typed" grep -q "Prop('v', 'Value', 'x'," names_x.tvproj
check "names: and netlists the name" grep -q "^vdc:V1 vdd 0 '\?x'\? *$" names.out
check "names: the source grid keeps an expression as typed" grep -q "Prop('v', 'Value', '2\*x'" names.tvproj
check "names: and netlists it so" grep -q "^vdc:V1 vdd 0 '2\*x' *$" names.out
# The names the grid takes in the table (x, 1/2, 2*x), the two edits above and the held name's.
check "names: a source holding a name confirms its dialog" test "$(grep -c '^  dialog 221 OK$' names.out)" -eq 6
check "names: and keeps the name after another row changed" grep -q "Prop('f', 'Value', 'x'," names.tvproj
check "names: and netlists the name it holds" grep -qE "^VSIN:V2 a 0( [^ ]+)* '?x'?( |$)" names.out

# More fields with a unit box: the oscillator options' sweep start and the resonant search's
# start in GHz, the substrate's H in mm; each scale letter stored as its SI value.
cat > fields.txt <<'S'
new-design Amp
add-options Amp Opt
add-osc-search Amp Search 2GHz 4GHz 200
add-substrate Amp Sub1
S
for t in 3G 3n 3m; do
  cat >> fields.txt <<S
dialog-options Amp Opt 4 'page 4; select 1183=freq_sweep; select 1259=GHz; text 1189=$t; text 1190=20; click 1'
resonant-search-edit Amp Search 'select 1262=GHz; text 1265=$t; click 12325'
substrate-dialog Amp Sub1 'select 3024=mm; text 3052=$t; click 1'
save fields_$t.tvproj
S
done
"$host" design fields.tvproj fields.txt > fields.out 2>&1
check "fields: run" test $? -eq 0
check "fields: no number scaled by a prefixed unit" \
  test "$(cat fields_*.tvproj | grep -cE "[0-9]e-?[0-9]+(GHz|MHz|kHz|THz|ns|ps|us|ms|fs|nm|um|mm|cm|km)")" -eq 0
for pair in "3G|3GHz|3e9meter" "3n|3e-9Hz|3nm" "3m|3e-3Hz|3mm"; do
  IFS='|' read -r t f h <<< "$pair"
  check "fields: $t as the oscillator sweep start" grep -q "osc_freq_swp_start='$f'" "fields_$t.tvproj"
  check "fields: $t as the search start" grep -q "OscResonantFrequencyData(200, '$f', '4GHz', false)" "fields_$t.tvproj"
  check "fields: $t as the substrate's H" grep -q "Dielectric('$h', " "fields_$t.tvproj"
done

# What was saved opens and saves byte for byte.
printf 'save\n' > again.txt
run_on_copy again dialogs.tvproj
check "reopened and saved byte for byte" cmp -s dialogs.tvproj again.tvproj
finish
