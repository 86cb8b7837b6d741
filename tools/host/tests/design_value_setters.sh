#!/usr/bin/env bash
# Every field whose value is of a known kind, as the system's own table lists it when the test
# runs ('value-kinds': each source model parameter with a unit kind, each port property with
# one, each option of a known kind), walked through every route that sets it: the design
# steps (source-set, component-prop, schematic-edit, edit-options) and the automation members
# (ChangeProperty, EditSource, EditPort). Each cell tries one column of texts; a route takes
# a text exactly when its kind does, so no route stores what another refuses. A property
# keeps its kind, unit and flags whatever route changed it; the project saved after the walk
# opens and saves byte for byte.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

texts=(3G 3n 3F 5ns '' nan inf 1e400 0x10 '3,5' 3 3GHz)
# Whether a field of the kind takes the text: a bare number or a scale letter always; a text
# with a unit when the unit is of the kind; nothing empty, unreadable or not finite.
takes() { # KIND TEXT
  case "$2" in
    3G | 3n | 3) return 0 ;;
    3F) [ "$1" = Capacitance ] ;;
    5ns) [ "$1" = Time ] ;;
    3GHz) [ "$1" = Frequency ] ;;
    *) return 1 ;;
  esac
}

# The fixture and the table of fields.
cat > build.txt <<'S'
new-design Mix
place-port Mix P1 in
port-impedance Mix P1 50 0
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
n=0
: > codes.txt
{
  while read -r what a b c d; do
    case "$what" in
      source)
        model="$a" param="$b" kind="$c" form="$d"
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
        echo "source-set Mix $src $param 1"
        for t in "${texts[@]}"; do
          q="'$t'"
          if takes "$kind" "$t"; then pre="" code=0; else pre="refused " code=9; fi
          echo "${pre}source-set Mix $src $param $q"
          echo "${pre}automation Mix EditSource $src [ @Edit [ @Properties [ @ChangedProps [ @$param Value= $q ] ] ] ]"
          echo "$code" >> codes.txt
          if [ -n "$comp" ]; then
            echo "${pre}component-prop Mix $comp $param $q"
            echo "${pre}schematic-edit Mix $comp $param $q"
            echo "${pre}automation Mix ChangeProperty [ @PropertyEdit [ @PropTab Components= [ $comp ] [ @ChangedProps [ @$param Value= $q ] ] ] ]"
            echo "$code" >> codes.txt
          fi
        done
        ;;
      port)
        param="$a" kind="$b"
        echo "component-prop Mix P1 $param 1"
        for t in "${texts[@]}"; do
          q="'$t'"
          if takes "$kind" "$t"; then pre="" code=0; else pre="refused " code=9; fi
          echo "${pre}component-prop Mix P1 $param $q"
          echo "${pre}schematic-edit Mix P1 $param $q"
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
  test "$(grep -c "'\(3F\|5ns\|nan\|inf\|1e400\|0x10\|3,5\|3GHz\)'\|empty\|value '' " refusals.txt)" -eq "$(grep -c '^refused ' cells.txt)"

# The issue's own cases: a source value through every route, the property editor keeping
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
