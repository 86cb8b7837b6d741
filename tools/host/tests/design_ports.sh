#!/usr/bin/env bash
# A circuit design's ports through the host: place port components and add their ports in
# one command each, change them with undo and redo, edit one in the port dialog, see them
# in the "Ports" folder, remove one with undo, save, reopen and save again unchanged; and
# the sample project's ports read from its schematic.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Out out
place-port Amp In x
port-impedance Amp Out 75 -5
port-refnode Amp Out ground
port-symbol Amp Out 1
ports Amp
undo Amp
ports Amp
redo Amp
tree Amp
dialog-edit-port Amp In 'text 1110=3; text 1105=25ohm; check 1229=1; text 1233=16.85cel; click 1'
refused dialog-edit-port Amp In 'text 1105=abc; click 1'
remove-port Amp Out
ports Amp
undo Amp
ports Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script stops at the taken name" test $? -ne 0
check "taken name refused" grep -q "the schematic has a component named 'In'" err.txt
sed -i '/^place-port Amp In x$/d' build.txt
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "ports numbered with the default impedance" \
  grep -q '^In: number 1, reference none, impedance 50Ohm + j(0Ohm), symbol defaultinterfaceport$' out.txt
check "changes in force" \
  grep -q '^Out: number 2, reference Ground, impedance 75Ohm + j(-5Ohm), symbol port_term$' out.txt
check "undo gives the symbol back" \
  grep -q '^Out: number 2, reference Ground, impedance 75Ohm + j(-5Ohm), symbol defaultinterfaceport$' out.txt
check "ports folder" grep -qzF $'  Ports\n    In\n    Out\n' out.txt
check "dialog OK" grep -q '^  dialog 248 OK$' out.txt
check "dialog entries committed" grep -q '^In: number 3, reference none, impedance 25Ohm + j(0Ohm)' out.txt
check "bad entry refused" grep -q '^  dialog 248 Cancel$' out.txt
check "removed" test "$(grep -c '^Out:' out.txt)" -eq 3
check "noise template" grep -q 'noise=@noise noisetemp=@noisetemp' p.tvproj
check "names stored" grep -q "portmgr('In', 'Out')" p.tvproj

printf 'ports Amp\nsave\n' > again.txt
cp p.tvproj first.tvproj
"$host" design p.tvproj again.txt > out2.txt 2>&1
check "reopened" grep -q '^Out: number 2, reference Ground, impedance 75Ohm + j(-5Ohm), symbol port_term$' out2.txt
check "reopened dialog edit" grep -q '^In: number 3' out2.txt
check "saved again unchanged" cmp -s first.tvproj p.tvproj

cp "$here/../samples/sample.tvproj" s.tvproj
printf 'ports LowNoiseAmp\n' > sample.txt
"$host" design s.tvproj sample.txt > out3.txt 2>&1
check "sample ports" grep -q '^Port2: number 2, reference none, impedance 75 + j(-), symbol none$' out3.txt
finish
