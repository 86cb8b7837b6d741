#!/usr/bin/env bash
# Imported data shown in a design instance's "Analysis" folder (imported, renamed, removed,
# brought back by undo, listed once after reopening); design variations applied to a
# design as an optimiser hands them over: the variables take the values, the setups take
# the variation as their current one, and a refused variation changes nothing; the design
# menu's editor commands open the schematic and layout editors; the schematic editor follows
# the design: its open view is drawn again with the new values after a variation, a command,
# its undo and its redo, and a variable's edit.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

table='[ @DataTable ColumnNames= [ Freq Gain ] Row= [ 1 10.5 ] ]'
cat > build.txt <<S
new-design Amp
design-variable Amp w 1mm
design-variable Amp len 1mm
add-dc Amp Bias
automation Amp ImportData $table Gain 1
tree Amp
automation Amp RenameImportData Gain Gain2
tree Amp
automation Amp RemoveImportData Gain2
tree Amp
undo Amp
tree Amp
editor Amp schematic
editor-view Amp
apply-variation Amp w=2mm len=3mm
editor-view Amp
add-dc Amp Bias2
editor-view Amp
undo Amp
editor-view Amp
redo Amp
editor-view Amp
design-variable Amp len 4mm
editor-view Amp
apply-variation Amp len=3mm
editor Amp layout
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the table shows under Analysis" holds out.txt $'  Analysis\n    Bias\n    Gain\n  Results'
check "renamed, under its new name" holds out.txt $'  Analysis\n    Bias\n    Gain2\n  Results'
check "removed, its row goes" holds out.txt $'  Analysis\n    Bias\n  Results'
check "undo brings it back" test "$(grep -c '^    Gain2$' out.txt)" -eq 2
check "the key from the names in order" grep -qx "variation key: w='2mm' len='3mm'" out.txt
check "the host applies it" grep -qx "applied: true" out.txt
check "the setup takes it as its current variation" grep -qx "setup Bias: current variation \"w='2mm' len='3mm'\"" out.txt
check "55503 opens the schematic editor" holds out.txt $'current editor: SchematicEditor\nopened for: Amp'
check "55504 opens the layout editor" holds out.txt $'current editor: LayoutEditor\nopened for: Amp'
check "the variables are saved with their new values" grep -q "Prop('len', 'Variable', '3mm'" p.tvproj
grep '^schematic view of' out.txt > views.txt
check "the view drawn when it opened, then after each change" diff views.txt - <<V
schematic view of Amp: draw count 1; variables w=1mm len=1mm
schematic view of Amp: draw count 2; variables w=2mm len=3mm
schematic view of Amp: draw count 3; variables w=2mm len=3mm
schematic view of Amp: draw count 4; variables w=2mm len=3mm
schematic view of Amp: draw count 5; variables w=2mm len=3mm
schematic view of Amp: draw count 6; variables w=2mm len=4mm
V

printf 'tree Amp\n' > list.txt
"$host" design p.tvproj list.txt > reopened.txt 2> list-err.txt
check "reopened, the row is listed once" test "$(grep -c '^    Gain2$' reopened.txt)" -eq 1

# Refused: an unknown variable, a value that does not read. Each is the step's error;
# nothing changes and no setup takes a variation.
for bad in 'width=2mm' 'len=abc' 'len=2*nothing'; do
  printf 'apply-variation Amp w=5mm %s\nsave\n' "$bad" > bad.txt
  cp p.tvproj before.tvproj
  "$host" design p.tvproj bad.txt > bad-out.txt 2> bad-err.txt
  check "$bad: the step fails" test $? -ne 0
  check "$bad: the answer is false" grep -qx "applied: false" bad-out.txt
  check "$bad: said on stderr" grep -q "the variation was not applied" bad-err.txt
  check "$bad: w keeps its value" grep -q "Prop('w', 'Variable', '2mm'" p.tvproj
done
finish
