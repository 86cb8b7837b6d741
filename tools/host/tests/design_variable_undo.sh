#!/usr/bin/env bash
# A design variable taken away by undo and brought back by redo (the step, the automation
# members; with the variable defined again in between, nothing is left to redo and the value
# is set again) while a source, a port source, a setup's sweep, a data block or a pasted copy
# names it: the host never crashes, the netlist is written with the variable and the value
# naming it, and save and reopen give the same listings.
set -u
host="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

D=LowNoiseAmp
define="automation $D SetVariableValue w 2*2"
source="place-source $D V1 vdc vdd 0"
twice() { printf '%s\n%s\n' "$1" "$1"; }

# Runs a script on a fresh copy of the sample, then the listings on the project it saved.
# $1 name, $2 the steps, $3 the listings.
run() {
  local name="$1"
  mkdir "$name" && cp "$here/../samples/sample.tvproj" "$name/p.tvproj" || return
  printf '%s\n%s\nsave\n' "$2" "$3" > "$name/s.txt"
  printf '%s\n' "$3" > "$name/l.txt"
  (cd "$name" && "$host" design p.tvproj s.txt > out.txt 2> err.txt; echo $? > rc)
  (cd "$name" && "$host" design p.tvproj l.txt > again.txt 2> again-err.txt; echo $? > again-rc)
}
ran_clean() { # name: no crash, no memory checker's report, the script taken whole
  local rc; rc=$(cat "$1/rc")
  [[ "$rc" -lt 128 ]] || echo "$1: the host died (exit $rc)"
  ! grep -qE 'AddressSanitizer|runtime error|Assertion failed' "$1/err.txt" "$1/again-err.txt" &&
    [[ "$rc" -eq 0 && "$(cat "$1/again-rc")" -eq 0 ]]
}
same_listings() { # name: the listings read from the saved project are those the session printed
  local n; n=$(wc -l < "$1/again.txt")
  grep -v '^project saved' "$1/out.txt" | tail -n "$n" | diff - "$1/again.txt" > /dev/null
}

netlist="nport-netlist $D
sources $D
list $D"

# name | steps
cases=(
"source|$source
$define
source-set $D vdc1 v w
$(twice "undo $D")
$(twice "redo $D")"
"automation|$source
$define
source-set $D vdc1 v w
$(twice "automation $D Undo")
$(twice "automation $D Redo")"
"redefined|$source
$define
source-set $D vdc1 v w
$(twice "undo $D")
design-variable $D w 3
$(twice "refused redo $D")
source-set $D vdc1 v w
undo $D
redo $D"
"port|$define
port-add-source $D Port1 vsdc
source-set $D DC1 v w
$(twice "undo $D")
undo $D
$(twice "redo $D")
redo $D"
"block|$source
$define
add-modulation $D MX GSM Butterworth br=w
source-set $D vdc1 v w
$(twice "undo $D")
undo $D
$(twice "redo $D")
redo $D"
)
for c in "${cases[@]}"; do
  name="${c%%|*}"
  run "$name" "${c#*|}" "$netlist"
  check "$name: runs whole, no crash" ran_clean "$name"
  check "$name: the variable written" grep -q '^\.param w=' "$name/again.txt"
  check "$name: the same listings after reopening" same_listings "$name"
done
check "source: the value names it" grep -q "^vdc:V1 vdd 0 'w' $" source/again.txt
check "automation: the value names it" grep -q "^vdc:V1 vdd 0 'w' $" automation/again.txt
check "redefined: the value names it" grep -q "^vdc:V1 vdd 0 'w' $" redefined/again.txt
check "port: the port source's value names it" grep -q "^VDC1 inet_0 0 DC='w' " port/again.txt
check "port: listed" grep -q '^DC1: .*, v=w,' port/again.txt
check "block: the block's value names it" grep -q "br=w " block/again.txt

# A setup sweeping w, with w taken away meanwhile and given back: the sweep and the netlist
# are written both times, the variable only while it is defined.
run sweep "add-dc $D Bias w=1,2,3
$source
$define
source-set $D vdc1 v w
$(twice "undo $D")
undo $D
setup-netlist $D Bias
$(twice "redo $D")
redo $D" "setup-netlist $D Bias
sources $D"
check "sweep: runs whole, no crash" ran_clean sweep
check "sweep: written without w while it is gone" \
  awk '/^\.param w=/ { p = 1 } /^\+ w POI 3 1 2 3$/ && !p { ok = 1 } END { exit !ok }' sweep/out.txt
check "sweep: written with w given back" grep -q '^\.param w=4$' sweep/again.txt
check "sweep: the sweep kept" grep -q '^+ w POI 3 1 2 3$' sweep/again.txt
check "sweep: the same listings after reopening" same_listings sweep

# A setup's number field refuses the name, saying which.
run field "$define
refused add-transient $D Tr 1ns w" "setup-list $D"
check "field: refused, the script goes on" ran_clean field
check "field: the refusal names w" grep -q "'w'" field/out.txt
check "field: no setup made" bash -c '! grep -q Tr field/again.txt'

# A copy pasted into a design without w, from one that then loses w: the copy's value names
# a variable that is not defined there, whatever happens to the original's.
run paste "new-design B
$source
$define
source-set $D vdc1 v w
paste $D B V1
$(twice "undo $D")
refused nport-netlist B
$(twice "redo $D")
nport-netlist $D" "sources B
sources $D"
check "paste: runs whole, no crash" ran_clean paste
check "paste: the copy's value kept as text" grep -q '^vdc1: .*component V2 (vdc).*, v=w$' paste/again.txt
check "paste: the original's value names w" grep -q "^vdc:V1 vdd 0 'w' $" paste/out.txt
check "paste: the same listings after reopening" same_listings paste

finish
