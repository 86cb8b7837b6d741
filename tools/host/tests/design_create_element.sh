#!/usr/bin/env bash
# Elements created by automation (CreateElement) are kept like placed ones: a plain element,
# one made in another design and one placing a sub-design each stay in the schematic after
# saving and reopening, the sub-design with its instance, and the netlist knows them: made on
# no net, each is refused by the netlist, which names it and its pin; undo before saving
# takes the element (and the instance) out, redo brings it back. A property text with a
# character that would break a netlist line is refused with 514 and places nothing. Each
# result identifies its own element, also after reopening.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
samples="$(cd "$here/../samples" && pwd)"
enter_work_dir

# design, arguments of CreateElement, what the reopened netlist tells, where
rows=(
  "plain|vdc V7 'DC=1' ''|component 'V7': its template field '%0' names pin 0 ('p'), which is on no net|Top"
  "in another design|vdc V8 '' 'Filter'|component 'V8': its template field '%0' names pin 0 ('p'), which is on no net|Filter"
  "sub-design placement|Filter U7 '' ''|component 'U7': its template field '%0' names pin 0 ('Port1'), which is on no net|Top"
)
for row in "${rows[@]}"; do
  IFS='|' read -r what args line where <<< "$row"
  cp "$samples/hierarchy.tvproj" h.tvproj
  printf 'automation Top CreateElement %s\nsave\n' "$args" > make.txt
  "$host" design h.tvproj make.txt > out.txt 2> err.txt
  check "$what: created" grep -qx "CreateElement: code 0" out.txt
  id=$(sed -n '/^CreateElement: code 0$/{n;s/^  //p}' out.txt)
  check "$what: an identifier" test -n "$id"
  "$host" netlist h.tvproj Top > net.txt 2> net.err
  check "$what: reopened, the netlist refused" test $? -ne 0
  check "$what: it names the element and its pin on no net" grep -qF "$line" net.txt
  printf 'find-element Top %s\n' "$id" > find.txt
  "$host" design h.tvproj find.txt > found.txt 2>> err.txt
  name=$(printf '%s' "$args" | cut -d' ' -f2)
  check "$what: found by its identifier after reopening" grep -qx "element $id: $name in $where" found.txt
  check "$what: no assertion" test ! -s err.txt
done
check "the sub-design's instance saved" grep -qF "InstanceName='U7'" h.tvproj

# Undo before saving takes the placement out, instance and all; redo brings it back.
cp "$samples/hierarchy.tvproj" u.tvproj
cat > undo.txt <<'S'
automation Top CreateElement Filter U7 '' ''
undo Top
nport-netlist Top
save
S
"$host" design u.tvproj undo.txt > out.txt 2> err.txt
check "undone: not in the session's netlist" test "$(grep -c '^xU7' out.txt)" -eq 0
"$host" netlist u.tvproj Top > net.txt 2>> err.txt
check "undone: not in the reopened netlist" test "$(grep -c '^xU7' net.txt)" -eq 0
check "undone: no instance saved" test "$(grep -c "InstanceName='U7'" u.tvproj)" -eq 0
check "undone: no component saved" test "$(grep -c "ID='U7'" u.tvproj)" -eq 0
printf 'redo Top\n' > redo.txt
"$host" design u.tvproj redo.txt > out.txt 2> redo_err.txt
check "nothing to redo after reopening" test $? -ne 0
cp "$samples/hierarchy.tvproj" r.tvproj
printf "automation Top CreateElement Filter U7 '' ''\nundo Top\nredo Top\nrefused nport-netlist Top\nsave\n" > redo.txt
"$host" design r.tvproj redo.txt > out.txt 2>> err.txt
check "redone: told by the session's netlist" grep -qF "component 'U7': its template field" out.txt
"$host" netlist r.tvproj Top > net.txt 2> net.err
check "redone: told by the reopened netlist" grep -qF "component 'U7': its template field" net.txt
check "redone: one instance saved" test "$(grep -c "InstanceName='U7'" r.tvproj)" -eq 1

# Characters that would break a netlist line are refused; nothing is placed.
cp "$samples/hierarchy.tvproj" c.tvproj
cp c.tvproj c0.tvproj
{
  printf "refused automation Top CreateElement vdc V1 'DC=1\v2' ''\n"
  printf "refused automation Top CreateElement vdc V2 'DC=1\f2' ''\n"
  printf "refused automation Top CreateElement vdc V3 'DC=1\xc2\x852' ''\n"
  printf "refused automation Top CreateElement vdc V4 'DC=1\xe2\x80\xa82' ''\n"
  printf "refused automation Top CreateElement Filter U5 'z0=1\v2' ''\n"
  printf "save\n"
} > bad.txt
"$host" design c.tvproj bad.txt > out.txt 2>> err.txt
check "each refused with 514" test "$(grep -c '^CreateElement: code 514, Bad property text: the text of property' out.txt)" -eq 5
check "nothing placed" test "$(grep -cE "ID='(V[1-4]|U5)'" c.tvproj)" -eq 0
check "no instance placed" test "$(grep -c "InstanceName='U5'" c.tvproj)" -eq 0
"$host" netlist c.tvproj Top > net.txt 2>> err.txt
check "the netlist as before" cmp -s net.txt <("$host" netlist c0.tvproj Top 2>> err.txt)

# Two creations, two results, each finding its own element.
cp "$samples/hierarchy.tvproj" t.tvproj
printf "automation Top CreateElement vdc V1 '' ''\nautomation Top CreateElement vdc V2 '' 'Filter'\nsave\n" > two.txt
"$host" design t.tvproj two.txt > out.txt 2>> err.txt
ids=($(sed -n '/^CreateElement: code 0$/{n;s/^  //p}' out.txt))
check "two results" test "${#ids[@]}" -eq 2
check "two different results" test "${ids[0]:-x}" != "${ids[1]:-x}"
printf 'find-element Top %s\nfind-element Filter %s\n' "${ids[0]:-0}" "${ids[1]:-0}" > find.txt
"$host" design t.tvproj find.txt > found.txt 2>> err.txt
check "the first finds its element" grep -qx "element ${ids[0]:-0}: V1 in Top" found.txt
check "the second finds its element" grep -qx "element ${ids[1]:-0}: V2 in Filter" found.txt
printf 'find-element Top 999\n' > none.txt
"$host" design t.tvproj none.txt > out.txt 2> none_err.txt
check "an identifier of no element is told" grep -q "no element 999" none_err.txt
check "no assertion" test ! -s err.txt
finish
