#!/usr/bin/env bash
# Library and include references of a circuit design through the host: added and edited
# by script with undo and redo, resolved against the library and project folders, written
# as ".lib" and ".inc" lines into the netlist (naming the files as this system does), added through the design's command and its
# dialog (with its checks), kept by the project.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir
mkdir -p personal user sys models 'my models' abs
for f in personal/p.lib user/u.lib sys/s.lib models/m.lib m.lib 'my models/b.lib' abs/a.lib; do echo "* $f" > "$f"; done
here=$(pwd)

cat > refs.txt <<S
library-folders $here/personal $here/user $here/sys
new-design Amp
add-library Amp Corners u.lib 2 TT
add-library Amp Spaced s.lib 3 'T T'
add-library Amp Mine p.lib 1 '"A B"'
add-library Amp Models models/m.lib 0
add-library Amp Proj m.lib 4 FF
add-library Amp corners m.lib 4
add-library Amp Blank 'my models/b.lib' 0 TT
add-library Amp Absolute $here/abs/a.lib 0
edit-library Amp Models Direct $here/models/m.lib 0 SS
undo Amp
redo Amp
undo Amp
list Amp
save
S
"$host" design p.tvproj refs.txt > refs.out 2> refs.err
check "script runs" test $? -eq 0
check "taken name counts on" grep -qx "added 'corners1'" refs.out
check "user library with its section" grep -qF "DataBlock 'Corners': .lib \"$here/user/u.lib\" TT" refs.out
check "section with a blank quoted" grep -qF "DataBlock 'Spaced': .lib \"$here/sys/s.lib\" \"T T\"" refs.out
check "quoted section unchanged" grep -qF "DataBlock 'Mine': .lib \"$here/personal/p.lib\" \"A B\"" refs.out
check "relative path in the project folder" grep -qF "DataBlock 'Models': .inc \"$here/models/m.lib\"" refs.out
check "project folder" grep -qF "DataBlock 'Proj': .lib \"$here/m.lib\" FF" refs.out
check "undone edit" bash -c "! grep -q \"^DataBlock 'Direct'\" refs.out"
check "undo names the command" grep -qx "undo Edit DataBlock" refs.out
check "stored kind and section" grep -q "filelocation=2" p.tvproj

# Every reference names a file that is there, whatever its location.
check "eight references" test "$(grep -cE "^DataBlock '[^']*': \.(lib|inc) \"" refs.out)" -eq 8
while IFS= read -r named; do
  check "'$named' is there" test -f "$named"
done < <(sed -nE "s/^DataBlock '[^']*': \.(lib|inc) \"([^\"]*)\".*/\2/p" refs.out)

# The netlist of the reopened project: the project folder is where the file lies.
"$host" netlist p.tvproj Amp > net.out 2>&1
check "path with a blank quoted" grep -qxF ".lib \"$here/my models/b.lib\" TT" net.out
check "absolute path as given" grep -qxF ".inc \"$here/abs/a.lib\"" net.out
check "netlist .inc line" grep -qxF ".inc \"$here/models/m.lib\"" net.out
check "netlist .lib line" grep -qxF ".lib \"$here/m.lib\" FF" net.out
mkdir -p moved && cp p.tvproj moved/p.tvproj && cp m.lib moved/m.lib
"$host" netlist moved/p.tvproj Amp > moved.out 2>&1
check "project folder follows the file" grep -qxF ".lib \"$here/moved/m.lib\" FF" moved.out
printf 'save\n' > resave.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj resave.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s p.tvproj q.tvproj

# The design's command 34407 through its dialog: refused OKs keep it open with their
# message, the accepted one adds the reference.
cat > dialog.txt <<'S'
design-command Amp 34407 'text 2144=none.lib; click 1; click 1200; click 1; text 2143=; click 1; click 2'
design-command Amp 34407 'click 2147; text 2144=m.lib; click 1200; text 1166=TT; click 1'
design-command Amp 34407 'click 2141; click 2145; click 1' 'dialog 30110: text 1152=u.lib; click 1'
list Amp
save
S
cp p.tvproj d.tvproj
printf 'library-folders %s %s %s\n' "$here/personal" "$here/user" "$here/sys" | cat - dialog.txt > dialog2.txt
"$host" design d.tvproj dialog2.txt > dialog.out 2> dialog.err
check "dialog script runs" test $? -eq 0
check "missing file refused" grep -qx "    box: File does not exist in path specified." dialog.out
check "section asked for" grep -qx "    box: A .LIB reference must have a section name specified" dialog.out
check "empty name refused" grep -qx "    box: Name cannot be empty." dialog.out
check "cancelled adds nothing" test "$(grep -c "^DataBlock 'Lib" dialog.out)" -eq 2
check "accepted adds Lib" grep -qF "DataBlock 'Lib': .lib \"$here/m.lib\" TT" dialog.out
check "browsed in the user library" grep -qF "DataBlock 'Lib1': .inc \"$here/user/u.lib\"" dialog.out
check "browsed name kept relative" grep -q "filename='u.lib'" d.tvproj

# Refusals leave the project as it was.
for step in "add-library Amp X m.lib 5" "add-library Amp X" "edit-library Amp Nothing Y m.lib 0" "add-library Nope X m.lib 0"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
finish
