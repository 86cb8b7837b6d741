#!/usr/bin/env bash
# A change of a design made after an undo leaves nothing to redo, whatever its route: a step
# that goes through the design's history (the variable edit) and one that does not (a design
# parameter, a design variation applied, the port dialog's one-port data edit, which edits the
# design's own data set in place) alike. Each row: a command done and undone, the change by
# its route, then the redo is refused ("nothing to redo") and the change is what the design
# keeps; an undo after it still takes back what the history holds.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
mkdir data
printf '# GHz S MA R 50\n1 0.5 0\n2 0.4 10\n' > data/load.s2p
cp data/load.s2p data/two.s2p

cat > fixture.txt <<'S'
place-source LowNoiseAmp V1 vdc vdd 0
design-variable LowNoiseAmp w 1mm
add-nport-data LowNoiseAmp NP data/load.s2p 1
save
S
cp "$here/../samples/sample.tvproj" fixture.tvproj
"$host" design fixture.tvproj fixture.txt > fixture.out 2>&1
check "the fixture builds ($(tail -c 300 fixture.out))" test $? -eq 0

# ROUTE | DONE (then undone) | CHANGE | SHOWS: a step and a text its output holds once the redo
# was refused (a quoted value: the line the member prints; the undone command stays undone).
# @D is the design.
cat > rows.txt <<'T'
design-variable | automation @D SetVariableValue w 2*2 | design-variable @D w 8 | automation @D GetVariableValue w | '8'
design-variable after a source | source-set @D vdc1 v w | design-variable @D w 8 | sources @D | v=0.
design-variable after a source, the value | source-set @D vdc1 v w | design-variable @D w 8 | automation @D GetVariableValue w | '8'
member SetVariableValue | source-set @D vdc1 v w | automation @D SetVariableValue w 7mm | automation @D GetVariableValue w | '7mm'
design-param | automation @D SetVariableValue w 2*2 | design-param @D z0 50 | automation @D GetVariableValue w | '1mm'
design variation | automation @D SetVariableValue w 2*2 | apply-variation @D w=3mm | automation @D GetVariableValue w | '3mm'
port dialog, one-port Edit | automation @D SetVariableValue w 2*2 | dialog-edit-port @D Port1 'click 1113; click 1142; click 2' 'dialog 34301: text 1002=data/two.s2p; click 1' | list @D | data/two.s2p
port item, one-port Edit | automation @D SetVariableValue w 2*2 | port-item-edit @D Port1 'click 1113; click 1142; click 2' 'dialog 34301: text 1002=data/two.s2p; click 1' | list @D | data/two.s2p
placed component | automation @D SetVariableValue w 2*2 | place-component @D R9 'R@ID %0 %1 50' 1=a 2=0 | nport-netlist @D | RR9 a 0 50
T

trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; echo "${s%"${s##*[![:space:]]}"}"; }
n=0
while IFS='|' read -r route done change shows text; do
  n=$((n + 1))
  done=$(trim "${done//@D/LowNoiseAmp}"); change=$(trim "${change//@D/LowNoiseAmp}")
  shows=$(trim "${shows//@D/LowNoiseAmp}"); text=$(trim "$text")
  cp fixture.tvproj p$n.tvproj
  printf '%s\nundo LowNoiseAmp\n%s\nrefused redo LowNoiseAmp\n%s\n' "$done" "$change" "$shows" > s$n.txt
  "$host" design p$n.tvproj s$n.txt > out$n.txt 2> err$n.txt
  rc=$?
  check "$(trim "$route"): the script runs (exit $rc: $(head -c 300 err$n.txt))" test "$rc" -eq 0
  check "$(trim "$route"): the redo is refused" grep -qx 'refused: nothing to redo' out$n.txt
  # (a quoted value is the whole line the member prints)
  if [[ "$text" == "'"* ]]; then kept=(grep -qxF -- "  $text" out$n.txt); else kept=(grep -qF -- "$text" out$n.txt); fi
  check "$(trim "$route"): the change is kept ($text)" "${kept[@]}"
done < rows.txt

# The history before the change stays: a variable edit after an earlier command is undone by
# one undo and the earlier command by the next.
cp fixture.tvproj q.tvproj
cat > q.txt <<'S'
source-set LowNoiseAmp vdc1 v w
design-variable LowNoiseAmp w 8
undo LowNoiseAmp
automation LowNoiseAmp GetVariableValue w
sources LowNoiseAmp
undo LowNoiseAmp
sources LowNoiseAmp
redo LowNoiseAmp
redo LowNoiseAmp
automation LowNoiseAmp GetVariableValue w
S
"$host" design q.tvproj q.txt > q.out 2> q.err
check "undo and redo of the variable edit run ($(head -c 300 q.err))" test $? -eq 0
check "undo takes the variable edit back, then the source's" \
  test "$(grep -c "^undo " q.out) $(grep -c "^redo " q.out)" = "2 2"
check "the undone variable edit gave back 1mm" grep -qx "  '1mm'" q.out
check "redone, the variable is 8 again" test "$(grep "^  '" q.out | tail -1)" = "  '8'"

# A name typed in the one-port Edit is the data set's block's name too: the listing and the
# file read back say the same.
for route in dialog-edit-port port-item-edit; do
  cp fixture.tvproj r.tvproj
  printf '%s\nlist LowNoiseAmp\nsave\n' \
    "$route LowNoiseAmp Port1 'click 1113; click 1142; click 2' 'dialog 34301: text 1001=NP2; click 1'" > r.txt
  "$host" design r.tvproj r.txt > r.out 2> r.err
  check "$route: the renaming edit runs ($(head -c 300 r.err))" test $? -eq 0
  check "$route: the block takes the name typed" grep -q "^NportData 'NP2': .nport NP2 " r.out
  printf 'list LowNoiseAmp\n' > r2.txt
  "$host" design r.tvproj r2.txt > r2.out 2>&1
  check "$route: read back, the same" grep -q "^NportData 'NP2': .nport NP2 " r2.out
done
finish
