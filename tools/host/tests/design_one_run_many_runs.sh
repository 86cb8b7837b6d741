#!/usr/bin/env bash
# A design script played in one host run ends as the same steps played one step a run, each
# run reopening what the run before saved and listing the design after its step: the same
# listings, the same netlist and the same saved bytes. Data blocks added in a session stand
# where a reopened design lists them (grouped by kind in the reader's order, within a kind in
# the order they came in), an undo puts a block back in that place; the temporary materials a
# substrate's layer stack made leave the project with the substrate (deleted or cut), in the
# same command: its undo brings them back and its redo takes them out again.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
mkdir -p models data
: > models/l.lib

# Plays the steps (one a line in $2) on a copy of the sample named $1: in one run, then one
# step a run; each run ends with the listings (after a mark) and a save. Compares the last
# listings of the two, the saved files, and the netlists of the saved files.
listed='check-name LowNoiseAmp ZzMark
list LowNoiseAmp
substrates LowNoiseAmp
save'
after_mark() { sed -n "/^instance name 'ZzMark'/,\$p" "$1" | grep -v '^project saved'; }
play_both() {
  local name="$1" steps="$2" step
  cp "$here/../samples/sample.tvproj" "$name-one.tvproj"
  cp "$here/../samples/sample.tvproj" "$name-many.tvproj"
  printf '%s\n%s\n' "$steps" "$listed" > one.txt
  "$host" design "$name-one.tvproj" one.txt > "$name-one-out.txt" 2>&1
  check "$name: the script runs in one run" test $? -eq 0
  while IFS= read -r step; do
    printf '%s\n%s\n' "$step" "$listed" > many.txt
    "$host" design "$name-many.tvproj" many.txt > "$name-many-out.txt" 2>&1
    check "$name: '$step' runs alone" test $? -eq 0
  done <<< "$steps"
  check "$name: the same listings, in their order" \
    cmp -s <(after_mark "$name-one-out.txt") <(after_mark "$name-many-out.txt")
  check "$name: the same saved bytes" cmp -s "$name-one.tvproj" "$name-many.tvproj"
  "$host" netlist "$name-one.tvproj" LowNoiseAmp > "$name-one-net.txt" 2>&1
  "$host" netlist "$name-many.tvproj" LowNoiseAmp > "$name-many-net.txt" 2>&1
  check "$name: the same netlist" cmp -s "$name-one-net.txt" "$name-many-net.txt"
}

# Blocks of two kinds added one after the other: in the session already grouped by kind, the
# temperature with the temperatures, ahead of the modulations.
play_both blocks "add-modulation LowNoiseAmp Rn1y QAM Gaussian 3
add-temperature LowNoiseAmp T2 300
add-modulation LowNoiseAmp M2 GSM Butterworth"
check "blocks: the one run lists them grouped by kind" bash -c \
  "grep -o \"^[a-zA-Z]* '[^']*'\" blocks-one-out.txt | tr '\n' ' ' |
   grep -q \"temperatureblock 'Ambient' temperatureblock 'T2' AlterData 'Alterations' modulationsourceblock 'Rn1y' modulationsourceblock 'M2'\""

# A substrate whose layers are made in the layout (its layer stack makes its temporary
# materials), then deleted or cut.
for op in tree-delete tree-cut; do
  play_both "$op" "add-line-substrate LowNoiseAmp soSCn 2
layout-layers LowNoiseAmp soSCn L1
$op LowNoiseAmp soSCn"
  # The layout's layers still name them; nothing else in the file does.
  check "$op: no temporary material is saved" bash -c "! grep -v \"^[[:space:]]*SubLayer('_temp_\" $op-many.tvproj | grep -q _temp_"
done

# In one session: a deleted block and a deleted substrate come back where they stood, with the
# substrate's materials; redo takes them out again.
cp "$here/../samples/sample.tvproj" p.tvproj
cat > undo.txt <<'S'
add-line-substrate LowNoiseAmp S1 2
layout-layers LowNoiseAmp S1 L1
substrates LowNoiseAmp
materials
tree-delete LowNoiseAmp S1
materials
undo LowNoiseAmp
materials
redo LowNoiseAmp
materials
undo LowNoiseAmp
list LowNoiseAmp
tree-delete LowNoiseAmp Ambient
undo LowNoiseAmp
list LowNoiseAmp
S
"$host" design p.tvproj undo.txt > undo-out.txt 2>&1
check "the undo script runs" test $? -eq 0
materials_at() { # the n-th "materials" listing: its material names
  awk -v n="$1" '/^materials: / { k++ } k == n && /^  / { print $1 }' undo-out.txt | tr '\n' ' '
}
check "the layer stack makes two temporary materials" test "$(materials_at 1)" = "'_temp_1' '_temp_2' "
check "deleted, the substrate takes them with it" test -z "$(materials_at 2)"
check "undo brings them back in their order" test "$(materials_at 3)" = "'_temp_1' '_temp_2' "
check "redo takes them out again" test -z "$(materials_at 4)"
sed "/^tree delete 'Ambient'/q" undo-out.txt | grep -v '^tree delete' | tail -3 > list1.txt
sed -n "/^tree delete 'Ambient'/,\$p" undo-out.txt | tail -3 > list2.txt
check "the list before the block's delete" holds list1.txt "temperatureblock 'Ambient': .temp 25cel
DataBlock 'S1': "
check "a block put back by undo stands where it stood" cmp -s list1.txt list2.txt
finish
