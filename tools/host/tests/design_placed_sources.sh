#!/usr/bin/env bash
# Sources placed as schematic components write their netlist lines: each by the template of
# its model keyword with its nets and values; a changed value changes the line, undo and redo
# of the placement take the line away and back, save and reopen keep it, and a stored
# project whose sources carry no template writes their lines all the same.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design D
place-source D V1 vdc a 0
place-source D V2 vsin b 0
place-source D V3 vpwl c 0
save
S
"$host" design proj.tvproj build.txt > build.out 2>&1
check "placing runs" test $? -eq 0
"$host" netlist proj.tvproj D > one.txt 2>&1
check "netlist runs" test $? -eq 0
# One line per source: keyword, name, nets and the values of its parameters.
while read -r line; do
  check "line '$line'" grep -qx -- "$line " one.txt
done <<'L'
vdc:V1 a 0 0
vsin:V2 b 0 0
vpwl:V3 c 0
L
check "no warning" test "$(grep -c 'has no TarvicNetlist template' one.txt)" -eq 0

# Reopened and saved again, the project is the same text.
cp proj.tvproj first.tvproj
printf 'save\n' > resave.txt
"$host" design proj.tvproj resave.txt > resave.out 2>&1
check "saving again runs" test $? -eq 0
check "a second save writes the same bytes" cmp -s first.tvproj proj.tvproj

printf 'source-set D vdc1 v 5\nsave\n' > edit.txt
"$host" design proj.tvproj edit.txt > edit.out 2>&1
"$host" netlist proj.tvproj D > two.txt 2>&1
check "changed value in the line" grep -qx 'vdc:V1 a 0 5 ' two.txt

# Undo and redo of a placement within one session.
printf 'place-source D V4 idc d 0\nsave one.tvproj\nundo D\nsave undone.tvproj\nredo D\nsave redone.tvproj\n' > undo.txt
"$host" design proj.tvproj undo.txt > undo.out 2>&1
check "undo script runs" test $? -eq 0
"$host" netlist one.tvproj D > placed.txt 2>&1
"$host" netlist undone.tvproj D > undone.txt 2>&1
"$host" netlist redone.tvproj D > redone.txt 2>&1
check "placed line" grep -qx 'idc:V4 d 0 0 ' placed.txt
check "undo takes the line away" test "$(grep -c 'V4' undone.txt)" -eq 0
check "redo brings it back" grep -qx 'idc:V4 d 0 0 ' redone.txt

# A project stored before sources carried templates.
grep -v "Prop('TarvicNetlist'" proj.tvproj > old.tvproj
check "old project has no templates" test "$(grep -c TarvicNetlist old.tvproj)" -eq 0
"$host" netlist old.tvproj D > old.txt 2>&1
check "old project writes the same lines" cmp -s two.txt old.txt
# Its sources take their templates once; from then on a save changes nothing.
"$host" design old.tvproj resave.txt > old-save.out 2>&1
check "old project saves" test $? -eq 0
check "the saved old project has its templates" test "$(grep -c "Prop('TarvicNetlist'" old.tvproj)" -eq 3
cp old.tvproj old-first.tvproj
"$host" design old.tvproj resave.txt > old-save2.out 2>&1
check "the old project's second save writes the same bytes" cmp -s old-first.tvproj old.tvproj
finish
