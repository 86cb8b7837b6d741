#!/usr/bin/env bash
# Every field whose value is of a known kind, as the system's own table lists it when the test
# runs ('value-kinds': each source model parameter with a unit kind, each port property with
# one, each option of a known kind), walked through every route that sets it: the design
# steps (source-set, component-prop, schematic-edit, edit-options) and the automation members
# (ChangeProperty, EditSource, EditPort); and the noise-source block's grid and steps, the
# modulation block's grid and steps. Each cell tries one column of texts, names and
# expressions among them; a route takes a text exactly when its field does (its kind, and
# whether it takes names: a source's parameters take the design's variables and expressions,
# a port's values and the options' numbers only), so no route stores what another refuses. A property
# keeps its kind, unit and flags whatever route changed it; the project saved after the walk
# opens and saves byte for byte.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# The last text every field takes (3) ends each walk, so that what is netlisted after is plain.
texts=(3G 3n 3F 5ns '' nan inf 1e400 0x10 '3,5' x xx 1/2 '(5ns)' '2*5ns' 3 3GHz)
# Whether a field of the kind takes the text: a bare number or a scale letter always; a text
# with a unit when the unit is of the kind (a field of any kind, Any, takes every unit);
# nothing empty, unreadable or not finite. A field
# that takes names (KIND+names) takes the design's variable x, a constant expression, and one
# with units of its kind; no field takes xx, which names no variable.
takes() { # KIND[+names] TEXT
  local kind="${1%+names}" names=""
  [ "$kind" != "$1" ] && names=1
  case "$2" in
    3G | 3n | 3) return 0 ;;
    3F) [ "$kind" = Capacitance ] || [ "$kind" = Any ] ;;
    5ns) [ "$kind" = Time ] || [ "$kind" = Any ] ;;
    3GHz) [ "$kind" = Frequency ] || [ "$kind" = Any ] ;;
    x | 1/2) [ -n "$names" ] ;;
    '(5ns)' | '2*5ns') [ -n "$names" ] && { [ "$kind" = Time ] || [ "$kind" = Any ]; } ;;
    *) return 1 ;;
  esac
}
# The column's texts that refusals name.
named="'\\(3F\\|5ns\\|nan\\|inf\\|1e400\\|0x10\\|3,5\\|3GHz\\|x\\|xx\\|1/2\\|(5ns)\\|2\\*5ns\\)'"


# The fixture and the table of fields.
cat > build.txt <<'S'
new-design Mix
design-variable Mix x 5
place-port Mix P1 in
port-impedance Mix P1 75 0
port-noise Mix P1 on 290
add-options Mix O
value-kinds Mix
save
S
"$host" design base.tvproj build.txt > build.out 2>&1
check "fixture built" test $? -eq 0
grep '^source \|^port \|^option ' build.out > fields.txt
check "the table lists source parameters" grep -q '^source vdc v Voltage component$' fields.txt
check "the table lists port properties" grep -q '^port rz Resistance$' fields.txt
check "the table lists options" grep -q '^option osc_freq_swp_start Frequency$' fields.txt

# The routes: every design step that sets a property or an option by its text has a row
# here, and every automation member that does; a step of the table without a row fails.
step_routes=(source-set component-prop schematic-edit edit-options)
"$host" help design > help.txt 2>&1
while read -r step; do
  found=0
  for r in "${step_routes[@]}" material-set; do [ "$r" = "$step" ] && found=1; done
  check "the step '$step' that sets a value has a row" test "$found" -eq 1
done < <(grep -oE '^  (source-set|component-prop|schematic-edit|[a-z-]*-set|edit-options)\b' help.txt | tr -d ' ' | sort -u)

# One script holds every cell. A text a field takes is set as a step; one it refuses is
# wrapped in "refused" (the script fails when such a step is taken). The automation members
# answer a code each: 0 for a taken text, 9 for a refused one, in the order of codes.txt.
# A step route that sets the text the field holds already (a route before it set it) would
# change nothing, and fail as such: the field is set to `r` first, a number of its own for
# each walk (a walk before may have left a field of the same source at any text of its own).
# `cur` is the text the field holds.
by_step() { # the step that sets the route's field to r, "refused " or "", text, step
  [ -z "$2" ] && [ "$cur" = "$3" ] && echo "$1 $r"
  echo "$2$4"
  if [ -z "$2" ]; then cur="$3"; fi
}
n=0
: > codes.txt
{
  while read -r what a b c d; do
    case "$what" in
      source)
        model="$a" param="$b" kind="$c+names" form="$d"
        n=$((n + 1))
        if [ "$form" = component ]; then
          comp="K$n"
          echo "place-source Mix $comp $model k$n 0"
          src="${model}1"  # the host names a placed source after its model
        else
          echo "port-add-source Mix P1 $model s$n"
          comp="" src="s$n"
        fi
        # The property exists before its cells (an optional parameter is added).
        r=$((700 + n))
        echo "source-set Mix $src $param $r"
        cur=$r reset="source-set Mix $src $param"
        for t in "${texts[@]}"; do
          q="'$t'"
          if takes "$kind" "$t"; then pre="" code=0; else pre="refused " code=9; fi
          by_step "$reset" "$pre" "$t" "source-set Mix $src $param $q"
          echo "${pre}automation Mix EditSource $src [ @Edit [ @Properties [ @ChangedProps [ @$param Value= $q ] ] ] ]"
          [ -z "$pre" ] && cur="$t"
          echo "$code" >> codes.txt
          if [ -n "$comp" ]; then
            by_step "component-prop Mix $comp $param" "$pre" "$t" "component-prop Mix $comp $param $q"
            by_step "component-prop Mix $comp $param" "$pre" "$t" "schematic-edit Mix $comp $param $q"
            echo "${pre}automation Mix ChangeProperty [ @PropertyEdit [ @PropTab Components= [ $comp ] [ @ChangedProps [ @$param Value= $q ] ] ] ]"
            echo "$code" >> codes.txt
          fi
        done
        ;;
      port)
        param="$a" kind="$b"
        n=$((n + 1)) r=$((700 + n))
        echo "component-prop Mix P1 $param $r"
        cur=$r reset="component-prop Mix P1 $param"
        for t in "${texts[@]}"; do
          q="'$t'"
          if takes "$kind" "$t"; then pre="" code=0; else pre="refused " code=9; fi
          by_step "$reset" "$pre" "$t" "component-prop Mix P1 $param $q"
          by_step "$reset" "$pre" "$t" "schematic-edit Mix P1 $param $q"
          echo "${pre}automation Mix ChangeProperty [ @PropertyEdit [ @PropTab Components= [ P1 ] [ @ChangedProps [ @$param Value= $q ] ] ] ]"
          echo "${pre}automation Mix EditPort P1 [ @Edit [ @Properties [ @ChangedProps [ @$param Value= $q ] ] ] ]"
          printf '%s\n%s\n' "$code" "$code" >> codes.txt
        done
        ;;
      option)
        param="$a" kind="$b"
        for t in "${texts[@]}"; do
          if takes "$kind" "$t"; then pre=""; else pre="refused "; fi
          echo "${pre}edit-options Mix O O '$param=$t'"
        done
        ;;
    esac
  done < fields.txt
  echo save
} > cells.txt
cp base.tvproj cells.tvproj
"$host" design cells.tvproj cells.txt > cells.out 2> cells.err
check "cells: each text taken or refused as its field's kind says" test $? -eq 0
grep -oE '^(EditSource|ChangeProperty|EditPort): code [0-9]+' cells.out | sed 's/.*code //' > answered.txt
check "automation: 0 for each taken text, 9 for each refused one" cmp -s codes.txt answered.txt
# A refused option step tells the value on the line after its own.
awk '/^refused: edited /{getline more; print $0 " " more; next} /^refused: /' cells.out > refusals.txt
check "every refusal names its value" \
  test "$(grep -c "$named\|empty\|value '' " refusals.txt)" -eq "$(grep -c '^refused ' cells.txt)"

# The data blocks: a noise source's offset (a frequency taking names) through its grid, the
# add-noise and edit-noise steps, and its level (a finite number) likewise; a modulation's bit
# rate (a frequency taking names) through its grid and the add-modulation and edit-modulation
# steps. A refused text leaves each block as it was. (An empty cell is no text here: the grids
# drop an emptied row, a step names no value.)
cat > blocks_base.txt <<'S'
add-noise Mix N1 'FDEV=1kHz ' 'PN=-80 ' 'AN=-120 '
add-modulation Mix MX GSM Butterworth br=2MHz
save
S
cp cells.tvproj blocks.tvproj
"$host" design blocks.tvproj blocks_base.txt > blocks_base.out 2>&1
check "blocks: fixture" test $? -eq 0
n=0
{
  for t in "${texts[@]}"; do
    [ -n "$t" ] || continue
    n=$((n + 1))
    q="'$t'"
    if takes Frequency+names "$t"; then pre="" cancel=""; else pre="refused " cancel="; click 2"; fi
    echo "${pre}add-noise Mix NA$n 'FDEV=$t ' 'PN=-80 ' 'AN=-120 '"
    echo "${pre}edit-noise Mix N1 N1 'FDEV=$t ' 'PN=-80 ' 'AN=-120 '"
    echo "block-item-edit Mix N1 'select 1250=Specify PN & AM; text 1247=0,0=$t; text 1247=0,2=-80; text 1247=0,3=-120; click 1$cancel'"
    echo "${pre}add-modulation Mix MA$n GSM Butterworth br=$t"
    echo "${pre}edit-modulation Mix MX MX GSM Butterworth br=$t"
    echo "block-item-edit Mix MX 'text 1388=0,1=$t; click 1$cancel'"
    if takes Any+names "$t"; then pre="" cancel=""; else pre="refused " cancel="; click 2"; fi
    echo "${pre}edit-noise Mix N1 N1 'FDEV=1kHz ' 'PN=$t ' 'AN=-120 '"
    echo "block-item-edit Mix N1 'select 1250=Specify PN & AM; text 1247=0,0=1; text 1247=0,1=kHz; text 1247=0,2=$t; click 1$cancel'"
  done
  echo "block-item-edit Mix N1 'select 1250=Specify PN & AM; text 1247=0,0=1; text 1247=0,1=kHz; text 1247=0,2=-80; click 1'"
  echo "block-item-edit Mix MX 'text 1388=0,1=2MHz; click 1'"
  echo save
} > blocks.txt
"$host" design blocks.tvproj blocks.txt > blocks.out 2>&1
check "blocks: each text taken or refused as its field says" test $? -eq 0
check "blocks: every refused step named its value" \
  test "$(grep '^refused: ' blocks.out | grep -c "$named\|empty")" -eq "$(grep -c '^refused ' blocks.txt)"
check "blocks: a noise offset of another kind named" grep -q "^refused: .*Noise source 'N1': the offset '(5ns)' is not a frequency." blocks.out
check "blocks: a bit rate of another kind named" grep -q "^refused: .*Modulation source 'MX': br: '2\*5ns' is not a frequency." blocks.out
check "blocks: the grids refused what the steps refuse" \
  test "$(grep -c '^  dialog 158 Cancel$' blocks.out)" -eq "$(grep -c "refused edit-noise" blocks.txt)" -a \
       "$(grep -c '^  dialog 174 Cancel$' blocks.out)" -eq "$(grep -c "refused edit-modulation" blocks.txt)"
check "blocks: the noise grid's last rows kept" grep -q "noisedata('FDEV=1kHz ', 'PN=-80 ', 'AN=-120 ')" blocks.tvproj
check "blocks: the modulation grid's last bit rate kept" grep -q "ModulationSourceDatas('GSM', 'Butterworth', 'br=2MHz'" blocks.tvproj
check "blocks: no value of another kind stored" test "$(grep -cE "FDEV=[^']*(ns|F|nan|inf)|br=[^',]*(ns|nan)" blocks.tvproj)" -eq 0

# The cases that started this table: a source value through every route, the property editor keeping
# the kind of what it changes, and the automation items of another type.
cat > cases.txt <<'S'
place-source Mix V1 vdc vdd 0
schematic-edit Mix V1 v 5
nport-netlist Mix
component-prop Mix V1 v 5mV
refused component-prop Mix V1 v 5ns
refused material-add M9 conductivity=1e400
material-add M8 conductivity=5.8e7
refused material-set M8 conductivity 3F
refused add-options Mix O2 osc_freq_swp_start=5ns
refused add-options Mix O3 osc_freq_swp_start=0x10
add-options Mix O4 osc_freq_swp_start=2GHz
automation Mix SimSetup.AddHB1Tone [ @SimSetup Name= H9 HB1ToneData= [ 7 2e9 '' '' ] ]
refused automation Mix SimSetup.AddHB1Tone [ @SimSetup Name= H8 HB1ToneData= [ 7 5ns '' '' ] ]
refused automation Mix SimSetup.AddHB1Tone [ @SimSetup Name= H7 HB1ToneData= [ seven 1GHz '' '' ] ]
save
S
cp cells.tvproj cases.tvproj
"$host" design cases.tvproj cases.txt > cases.out 2>&1
check "cases: run" test $? -eq 0
check "the property editor's 5 is netlisted" grep -q '^vdc:V1 vdd 0 5 *$' cases.out
check "the property editor kept the value property" grep -q "Prop('v', 'Value', '5mV'" cases.tvproj
check "a number given for a tone is read as its value" grep -q "HB1ToneData(7, '2000000000'" cases.tvproj
check "a tone of another kind and a text that is no number for a count refused" test "$(grep -c '^AddHB1Tone: code 9' cases.out)" -eq 2
check "material with a number beyond the doubles refused" grep -q "^refused: material-add" cases.out

# What was saved opens and saves byte for byte.
printf 'save\n' > again.txt
cp cases.tvproj again.tvproj
"$host" design again.tvproj again.txt > again.out 2>&1
check "reopened and saved byte for byte" cmp -s cases.tvproj again.tvproj
finish
