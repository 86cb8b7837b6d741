#!/usr/bin/env bash
# The host tells which stored field each step word and each dialog control sets: `help design`
# gives a "sets:" line under a step that stores its words' values (WORD=FIELD, the field as the
# item's listing shows it), and a dialog step prints "sets ID -> FIELD" under a dialog whose OK
# applied a text typed into a control that differs from what it showed.
set -u
host="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

"$host" help design > help.txt 2>&1
check "help design runs" test $? -eq 0

sets_of() { # step: its "sets:" line's words, one a line
  awk -v s="$1" '/^  [a-z]/ { on = ($1 == s); next } on && /^      sets: / { sub(/^      sets: /, ""); print; exit }' help.txt |
    tr ' ' '\n'
}

# Each step and the words of its form that store a value: each has a field.
while read -r step words; do
  for word in $words; do
    check "$step: word $word names its field" grep -q "^$word=[^ ]" <(sets_of "$step")
  done
done <<'T'
add-temperature VALUE
edit-temperature NEWNAME VALUE
add-modulation TYPE
add-nport-data FILE PORTS
edit-nport-data NAME FILE PORTS
add-hb1tone MAXK TONE METHOD REFINE
edit-hb1tone NEWNAME MAXK TONE METHOD REFINE
add-envelope TONES MAXKS STOP STEP MODBW ENVMETHOD
edit-envelope NEWNAME TONES MAXKS STOP STEP MODBW ENVMETHOD
add-tvnoise TONES MAXKS SSANALYSIS METHOD
edit-tvnoise NEWNAME TONES MAXKS SSANALYSIS METHOD
add-pxf TONES MAXKS SSANALYSIS MAXSIDEBANDS RELHARMS
edit-pxf NEWNAME TONES MAXKS SSANALYSIS MAXSIDEBANDS RELHARMS
add-osc MAXK TONE
add-osc-ntone OSCTONES OSCMAXKS DRIVENTONES DRIVENMAXKS
add-osc-search START STOP STEPS TONES MAXKS
port-impedance REAL IMAG
port-refnode NODE
source-set TEXT
rename NEW
setup-rename NEW
T
# A field another word names, and the item's name.
check "source-set: TEXT sets the property PROPERTY names" grep -qx 'TEXT=<PROPERTY>' <(sets_of source-set)
check "edit-envelope: NEWNAME is the setup's name" grep -qx 'NEWNAME=@name' <(sets_of edit-envelope)
check "add-envelope: MODBW is shown as MODULATIONBW" grep -qx 'MODBW=MODULATIONBW' <(sets_of add-envelope)
# Every "sets:" line reads alike, each word on its left one of its step's words; the lines
# the help had stay as they were.
check "every sets line is WORD=FIELD words" bash -c "! grep '^      sets: ' help.txt | grep -vqE '^      sets: [^ =]+=[^ =]+( [^ =]+=[^ =]+)*$'"
bad=$(awk '/^  [a-z]/ { form = " " $0 " "; next }
           /^      sets: / { n = split(substr($0, 13), w, " ")
                             for (i = 1; i <= n; i++) { split(w[i], kv, "=")
                               if (index(form, " " kv[1] " ") == 0 && index(form, "[" kv[1] " ") == 0 &&
                                   index(form, " " kv[1] "]") == 0 && index(form, "[" kv[1] "]") == 0) print w[i] } }' help.txt)
check "every word a sets line names is one of its step's words" test -z "$bad"
[ -z "$bad" ] || echo "$bad"
check "a step's line stays" grep -qx '  add-envelope D NAME TONES MAXKS \[STOP \[STEP \[MODBW \[ENVMETHOD\]\]\]\] \[VAR=DATA...\]' help.txt
check "its help line stays" grep -qx '      an envelope setup' help.txt
check "a step that stores no word's value has no sets line" test -z "$(sets_of list)"

# The dialogs: a text typed into a control the host knows, applied by OK, names its field.
cp "$here/../samples/sample.tvproj" p.tvproj
cat > s.txt <<'S'
add-temperature LowNoiseAmp T1 300
block-item-edit LowNoiseAmp T1 'text 1320=30cel; text 1319=T2; click 1'
list LowNoiseAmp
block-item-edit LowNoiseAmp T2 'text 1320=30; click 1'
block-item-edit LowNoiseAmp T2 'text 1320=40cel; click 2'
port-item-edit LowNoiseAmp Port1 'text 1105=33; click 1'
ports LowNoiseAmp
S
"$host" design p.tvproj s.txt > out.txt 2>&1
check "the dialog steps run" test $? -eq 0
expected=$(cat <<'E'
added 'T1'
  dialog 184 OK
    sets 1319 -> @name
    sets 1320 -> .temp
E
)
check "a dialog record names the fields its typed texts set" holds out.txt "$expected"
check "and the listing shows them so" grep -qx "temperatureblock 'T2': .temp 30cel" out.txt
# A text as the control showed it (the number, its unit apart) sets nothing; a dialog
# cancelled applies nothing.
check "an unchanged text and a cancelled dialog name no field" test "$(grep -c '^    sets 1320 ' out.txt)" -eq 1
check "the port dialog names its impedance" grep -qx '    sets 1105 -> impedance' out.txt
check "and the listing shows it so" grep -q '^Port1: .*impedance 33Ohm' out.txt
finish
