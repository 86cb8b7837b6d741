#!/usr/bin/env bash
# The outcome of a design step, by the one rule the step runner keeps for every step:
#  - a step that changes what it names fails when it leaves the project as it was (a value set
#    to the one it holds, a rename to the name the item has, an item that kept its name), with
#    a message naming the step; the same step changing something is taken;
#  - a step that fails leaves the project as it was, also where its dialog's OK had already
#    applied before the step failed (an action left after the dialog closed, a grid cell not
#    taken) and inside `refused`, where the script goes on: the listings and the saved file
#    are the project's before the step;
#  - the step table says which steps change what they name: a step marked [asks] lists or
#    asks and one marked [sets up the host] sets up the host (neither is failed for leaving
#    the project as it was), as is one marked [may keep] on OK of a dialog left as it opened.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

mkdir models
echo '* library' > models/l.lib
cp "$here/../samples/sample.tvproj" p.tvproj
cat > fixture.txt <<'S'
place-source LowNoiseAmp V1 vdc vdd 0
port-add-source LowNoiseAmp Port1 vssin Drive
add-options LowNoiseAmp Opt hb_stop=5
add-library LowNoiseAmp Lib models/l.lib 0
design-variable LowNoiseAmp w 1mm
save
S
"$host" design p.tvproj fixture.txt > out.txt 2> err.txt
check "the fixture is made" test $? -eq 0
cp p.tvproj original.tvproj

listings='list LowNoiseAmp
setup-list LowNoiseAmp
ports LowNoiseAmp
sources LowNoiseAmp
nport-netlist LowNoiseAmp'

# Steps that change what they name, each leaving the project as it was: every one fails alone
# with a message naming its line and the step, and leaves the file as it was.
cat > nothing.txt <<'T'
cosim-options LowNoiseAmp
port-noise LowNoiseAmp Port2 off
port-noise-table LowNoiseAmp Port2 none
schematic-restore-port LowNoiseAmp Port1 1
tree-rename LowNoiseAmp Lib Lib
design-variable LowNoiseAmp w 1mm
T
while read -r step; do
  printf '%s\nsave\n' "$step" > one.txt
  cp original.tvproj p.tvproj
  "$host" design p.tvproj one.txt > out.txt 2> err.txt
  rc=$?
  check "$step: fails" test "$rc" -ne 0
  check "$step: says the step changed nothing" grep -q "^tarvic-host: one.txt:1: ${step%% *}: nothing .* changed" err.txt
  check "$step: the file is as it was" cmp -s p.tvproj original.tvproj
done < nothing.txt

# The same steps changing something are taken.
cat > changes.txt <<'S'
cosim-options LowNoiseAmp dc_maxiter=400
port-noise LowNoiseAmp Port2 on 300
tree-rename LowNoiseAmp Lib Lib2
setup-rename LowNoiseAmp Opt Opt2
design-variable LowNoiseAmp w 2mm
save
S
cp original.tvproj p.tvproj
"$host" design p.tvproj changes.txt > out.txt 2> err.txt
check "the steps that change something are taken" test $? -eq 0
[ -s err.txt ] && cat err.txt

# Failed steps inside `refused`, their dialogs' OK applied before they failed: the listings
# after each are those before, and the saved file is the original.
cat > failing.txt <<'T'
dialog-add-options LowNoiseAmp Rn5z 'click 1' 'click 2'
dialog-edit-port LowNoiseAmp Port2 'click 1' 'click 1'
dialog-add-alter LowNoiseAmp Rn4b 'text 1241=0,3=; click 1'
dialog-edit-port LowNoiseAmp Port2 'text 1110=7; click 1' 'click 1'
T
{ echo "$listings"; echo save; } > before.txt
cp original.tvproj p.tvproj
"$host" design p.tvproj before.txt | grep -v '^project saved' > listed.txt
check "the listings list" test -s listed.txt
n=0
while read -r step; do
  n=$((n + 1))
  { echo "refused $step"; echo "$listings"; echo save; } > refused.txt
  cp original.tvproj p.tvproj
  "$host" design p.tvproj refused.txt > out.txt 2> err.txt
  check "failed step $n is refused, the script goes on" test $? -eq 0
  sed -n '/^refused: /,$p' out.txt | sed 1d | grep -v '^project saved' > after.txt
  check "after failed step $n the listings are as before" cmp -s listed.txt after.txt
  check "saved after failed step $n, the file is as it was" cmp -s p.tvproj original.tvproj
done < failing.txt

# A failed step that ends the script: nothing saved, the file as it was.
printf "dialog-add-options LowNoiseAmp Rn5z 'click 1' 'click 2'\nsave\n" > last.txt
cp original.tvproj p.tvproj
"$host" design p.tvproj last.txt > out.txt 2> err.txt
check "a dialog step with an action left fails" test $? -ne 0
check "its message names the line" grep -q "^tarvic-host: last.txt:1: " err.txt
check "and the file is as it was" cmp -s p.tvproj original.tvproj

# The step table: listings are marked [asks], a dialog step [may keep], a step that sets up
# the host [sets up the host]; a step that changes what it names is not marked. OK on a dialog left as it opened is taken, changing nothing.
"$host" help design > help.txt 2>&1
check "a listing is marked as one that asks" grep -A1 -x '  ports D' help.txt | grep -q ' \[asks\]$'
check "a dialog step is marked as one that may keep the project" grep -A1 -x '  dialog-edit-port D NAME UISCRIPT' help.txt | grep -q ' \[may keep\]$'
check "a step that sets up the host is marked so" grep -A1 -x '  library-folders PERSONAL USER SYSTEM' help.txt | grep -q ' \[sets up the host\]$'
check "an editing step is not marked" grep -A1 -x '  port-noise D PORT on \[TEMPERATURE\] | D PORT off' help.txt | tail -1 | grep -vq '\]$'
printf "ports LowNoiseAmp\ndialog-edit-port LowNoiseAmp Port1 'click 2'\nsave\n" > untouched.txt
cp original.tvproj p.tvproj
"$host" design p.tvproj untouched.txt > out.txt 2> err.txt
check "a listing and a dialog cancelled are taken" test $? -eq 0
check "and change nothing" cmp -s p.tvproj original.tvproj

finish
