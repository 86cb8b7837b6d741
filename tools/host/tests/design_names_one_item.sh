#!/usr/bin/env bash
# Every instance name, model name and port number belongs to one item, and a value a template
# reads through a property reference is never read again as template text. Each route that
# sets a name or number (property steps, the property editor, automation members, dialogs)
# refuses one another item holds, or one holding the templates' own characters, with the
# reason and the project as it was; the N-port data dialog applies the name typed or refuses
# it in a box; a template field naming a property the component lacks refuses the netlist;
# a new component's name is checked alike on every route that places one; a project written by hand with two items of one name or two ports of one number is read
# with a warning and refused by the netlist and the analysis, naming both.
set -u
host="$1"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

mkdir data
printf '# GHz S MA R 50\n1 0.5 10\n2 0.4 20\n' > data/load.s2p
cat > base.txt <<'S'
new-design M
place-port M P1 a
place-port M P2 b
place-component M R1 'R@ID %0 %1 50' 1=a 2=b
place-component M R2 'R@ID %0 %1 75' 1=b 2=0
add-nport-data M Load data/load.s2p 1
add-nport-data M Other data/load.s2p 1
place-source M V1 vdc b 0
save
S
"$host" design m.tvproj base.txt > /dev/null 2>&1
check "base project made" test $? -eq 0
"$host" netlist m.tvproj M > base.net 2>&1
check "base netlist" grep -qx 'RR2 b 0 75' base.net

# STEP | what the error says (refused) or a line the netlist then holds (taken).
while IFS='|' read -r step outcome expected; do
  [ -z "$step" ] && continue
  cp m.tvproj w.tvproj
  printf '%s\nsave\n' "$step" > s.txt
  "$host" design w.tvproj s.txt > out.txt 2> err.txt
  status=$?
  case "$outcome" in
    refused)
      check "'$step' fails" test "$status" -ne 0
      check "'$step' says why" grep -qF -- "$expected" out.txt err.txt
      check "'$step' leaves the project" cmp -s m.tvproj w.tvproj ;;
    taken)
      check "'$step' is taken" test "$status" -eq 0
      "$host" netlist w.tvproj M > net.txt 2>&1
      check "'$step' is netlisted" grep -qxF -- "$expected" net.txt ;;
    unwritten)
      check "'$step' is taken" test "$status" -eq 0
      "$host" netlist w.tvproj M > net.txt 2>&1
      check "'$step' refuses the netlist" test $? -ne 0
      check "'$step' is named" grep -qF -- "$expected" net.txt ;;
  esac
done <<'T'
component-prop M R2 ID R1|refused|The name 'R1' is taken by component 'R1'
component-prop M R2 ID r1|refused|The name 'r1' is taken by component 'R1'
component-prop M R2 ID P1|refused|The name 'P1' is taken by component 'P1'
schematic-edit M R2 ID R1|refused|The name 'R1' is taken by component 'R1'
component-prop M R2 ID 'R(1'|refused|it holds '(', a character the netlist templates read as their own
component-prop M R2 ID R3|taken|RR3 b 0 75
component-prop M P2 pnum 1|refused|The port number 1 is taken by port 'P1'
component-prop M P2 pnum 01|refused|The port number 1 is taken by port 'P1'
schematic-edit M P2 pnum 1|refused|The port number 1 is taken by port 'P1'
automation M EditPort P2 [ @Edit [ @Properties [ @ChangedProps [ @pnum Value= 1 ] ] ] ]|refused|The port number 1 is taken by port 'P1'
automation M ChangeProperty [ @PropertyEdit [ @Tab Components= [ P2 ] [ @ChangedProps [ @pnum Value= 1 ] ] ] ]|refused|The port number 1 is taken by port 'P1'
dialog-edit-port M P2 'text 1110=1; click 1'|refused|The port number 1 is taken by port 'P1'
component-prop M P2 pnum '2)'|refused|it holds ')'
component-prop M P2 pnum 3|taken|.PORT b 0 3 RP2
component-prop M P2 InterfacePort P1|refused|The port name 'P1' is taken by port 'P1'
port-refnode M P1 '@ID'|refused|The reference node '@ID' cannot be given: it holds '@'
port-refnode M P1 'a)b'|refused|The reference node 'a)b' cannot be given: it holds ')'
port-refnode M P1 'x''y'|refused|The reference node 'x'y' cannot be given: it holds '''
component-prop M P1 RefNode '@ID'|refused|The reference node '@ID' cannot be given: it holds '@'
port-refnode M P1 gnd2|taken|.PORT a gnd2 1 RP1
dialog-edit-port M P1 'select 1521=b; click 1'|taken|.PORT a b 1 RP1
component-prop M R2 TarvicNetlist 'R@ID1 %0 %1 75'|unwritten|component 'R2': its template field '@ID1' names the property 'ID1', which the component does not have
component-prop M R2 TarvicNetlist 'R@ID %0 %1 ?x(@y):(75)'|taken|RR2 b 0 75
block-item-edit M Load 'text 1001=other; click 1'|refused|box: N-port Data: The name 'other' is taken
source-set M vdc1 ID R1|refused|The source's name in its statement is its component's ID: it is set on the schematic
source-set M vdc1 ID V9|refused|The source's name in its statement is its component's ID: it is set on the schematic
schematic-edit M V1 ID R1|refused|The name 'R1' is taken by component 'R1'
schematic-restore-port M P3 1|refused|The port number 1 is taken by port 'P1'
schematic-restore-port M P2 1|refused|The port number 1 is taken by port 'P1'
schematic-restore-port M P3 0|refused|the port number '0' is no whole number of 1 or more
schematic-restore-port M P3 2.5|refused|the port number '2.5' is no whole number of 1 or more
T

# A new component's name is one item's on every route that places one by a name given: no
# name, a component's name in another letter case, and the name another component's
# statement goes by (R2's ID set to Z9) are refused, with the project as it was.
cp m.tvproj z.tvproj
printf 'component-prop M R2 ID Z9\nsave\n' > z.txt
"$host" design z.tvproj z.txt > /dev/null 2>&1
check "R2 goes by Z9" test $? -eq 0
while IFS='|' read -r step expected; do
  [ -z "$step" ] && continue
  cp z.tvproj w.tvproj
  printf '%s\nsave\n' "$step" > s.txt
  "$host" design w.tvproj s.txt > out.txt 2> err.txt
  check "'$step' fails" test $? -ne 0
  check "'$step' says why" grep -qF -- "$expected" out.txt err.txt
  check "'$step' leaves the project" cmp -s z.tvproj w.tvproj
done <<'T'
nport-component M '' Foo data/load.s2p 1=a 2=0|a component needs a name; it is given none
nport-component M z9 Foo data/load.s2p 1=a 2=0|The name 'z9' is taken by component 'R2'
nport-component M r1 Foo data/load.s2p 1=a 2=0|the schematic has a component named 'R1'
place-component M Z9 'R@ID %0 %1 50' 1=a 2=b|The name 'Z9' is taken by component 'R2'
place-port M Z9 a|The name 'Z9' is taken by component 'R2'
place-source M Z9 vdc b 0|The name 'Z9' is taken by component 'R2'
T

# A port restored keeps the number it is given, whether its component was deleted, stayed
# while its port was removed, or never was (then it is placed as a new port component).
while IFS='|' read -r steps listed; do
  cp m.tvproj w.tvproj
  printf '%s\nports M\nsave\n' "$steps" | tr ';' '\n' > s.txt
  "$host" design w.tvproj s.txt > out.txt 2>&1
  check "'$steps' is taken" test $? -eq 0
  check "'$steps' lists '$listed'" grep -q "^$listed" out.txt
done <<'T'
schematic-delete M P2;schematic-restore-port M P2 5|P2: number 5,
remove-port M P2;schematic-restore-port M P2 7|P2: number 7,
schematic-restore-port M P3 7|P3: number 7,
schematic-restore-port M P3 3|P3: number 3,
T

# A net whose name holds a template character is no reference node the port dialog takes.
cp m.tvproj w.tvproj
printf "place-component M X 'X %%0 %%1' 1=a)b 2=0\nsave\n" > s.txt
"$host" design w.tvproj s.txt > /dev/null 2>&1
cp w.tvproj t.tvproj
printf "dialog-edit-port M P1 'select 1521=a)b; click 1'\nsave\n" > s.txt
"$host" design t.tvproj s.txt > out.txt 2>&1
check "dialog refuses a node of template characters" test $? -ne 0
check "dialog says why in a box" grep -qF "box: The reference node 'a)b' cannot be given: it holds ')'" out.txt
check "dialog leaves the project" cmp -s w.tvproj t.tvproj

# The N-port data renamed in its dialog: listed, netlisted and saved under the new name; a
# block that a port terminates on keeps its name.
here="$(pwd -P)"
cp m.tvproj w.tvproj
printf "block-item-edit M Load 'text 1001=Load2; text 1003=2; click 1'\nlist M\nsave\n" > s.txt
"$host" design w.tvproj s.txt > out.txt 2>&1
check "renamed data listed" grep -qF "NportData 'Load2': .nport Load2 2 file=\"$here/data/load.s2p\"" out.txt
check "renamed data saved" grep -qF "Name='Load2'" w.tvproj
"$host" netlist w.tvproj M > net.txt 2>&1
check "renamed data netlisted" grep -qxF ".nport Load2 2 file=\"$here/data/load.s2p\"" net.txt
cp m.tvproj w.tvproj
printf "component-prop M P2 term Load\nsave\n" > s.txt
"$host" design w.tvproj s.txt > /dev/null 2>&1
cp w.tvproj t.tvproj
printf "block-item-edit M Load 'text 1001=Load2; click 1'\nsave\n" > s.txt
"$host" design t.tvproj s.txt > out.txt 2>&1
check "terminating data keeps its name" test $? -ne 0
check "terminating data says why" grep -qF "keeps its name: port 'P2' terminates on it" out.txt
check "terminating data unchanged" cmp -s w.tvproj t.tvproj

# Written by hand: two components of one name (in any letter case), two ports of one number.
while IFS='|' read -r from to named; do
  sed "s/$from/$to/" m.tvproj > h.tvproj
  "$host" netlist h.tvproj M > net.txt 2>&1
  check "hand-made '$to' refused by the netlist" test $? -ne 0
  check "hand-made '$to' names both" grep -qF -- "$named" net.txt
  check "hand-made '$to' warned of on reading" grep -qF "the netlist is refused until they are told apart" net.txt
done <<'T'
ID='R2'|ID='R1'|component 'R1': its statement names the instance 'RR1', which the statement of component 'R1' names too
ID='R2'|ID='r1'|component 'r1': its statement names the instance 'Rr1', which the statement of component 'R1' names too
Prop('pnum', 'Text', '2'|Prop('pnum', 'Text', '1'|port 'P2': its number 1 is the number of port 'P1' too
T
# The same in the sample, whose analysis is refused before any run.
sed "s/Prop('pnum', 'Text', '2'/Prop('pnum', 'Text', '1'/" "$samples/sample.tvproj" > lna.tvproj
grep -q "Prop('pnum', 'Text', '1'" lna.tvproj && test "$(grep -c "Prop('pnum', 'Text', '1'" lna.tvproj)" -eq 2
check "sample made with two ports numbered 1" test $? -eq 0
cp lna.tvproj lna0.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency > out.txt 2>&1
check "analysis refused" test $? -ne 0
check "analysis names both ports" grep -qF "port 'Port2': its number 1 is the number of port 'Port1' too" out.txt
check "no solution saved" cmp -s lna.tvproj lna0.tvproj
finish
