#!/usr/bin/env bash
# A circuit design's data blocks through the host: add, rename, edit and remove them
# with undo and redo, save the project, reopen it and save it again unchanged.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-temperature Amp Room 25cel
add-temperature Amp ROOM 30cel
add-include Amp Models 'c:/models/a b.cir'
rename Amp Room Cold
edit-temperature Amp Cold Hot 100cel
undo Amp
redo Amp
remove Amp ROOM1
undo Amp
redo Amp
undo Amp
list Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "taken name counts on" grep -q "added 'ROOM1'" out.txt
check "undo names the command" grep -q "undo Edit DataBlock" out.txt
check "undone removal is back" grep -q "temperatureblock 'ROOM1': .temp" out.txt
check "edit kept after redo" grep -q "temperatureblock 'Hot': .temp 100cel" out.txt
check "include path as this system names it" grep -qF '.inc "c:/models/a b.cir"' out.txt
check "saved" grep -q "name='Hot'" p.tvproj

printf 'list Amp\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened" grep -q "temperatureblock 'Hot'" out2.txt
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj
check "first save already in reading order" cmp -s p.tvproj q.tvproj

# Refusals: a taken name, an unknown block, nothing to undo; the project is unchanged.
for step in "rename Amp Hot models" "remove Amp Nothing" "undo Amp" "add-temperature Nope T 1"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done

# A damaged project file is refused with its line.
printf "{ 'TarvicProject'\n{ 'Design'\nname='A\n" > broken.tvproj
if "$host" design broken.tvproj reopen.txt > /dev/null 2> err.txt; then
  echo "FAILED: a damaged project must fail"; fail=$((fail + 1))
else
  check "damaged project names the line" grep -q "cannot open project.*line" err.txt
fi
finish
