#!/usr/bin/env bash
# Inserted N-port models are kept with the project: a saved project reopens with their
# definitions and netlists the same lines (linked models write none of their own); a project
# naming a definition found nowhere is told through the messages, is neither netlisted nor
# saved over, and loses nothing.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
install-server BrevixKrelt.KreltScriptInterface
install-server Pellow.Application
insert-nport Amp 34232 'text 1001=Link; text 1002=Box3D; text 1003=2; click 1'
insert-nport Amp 55543 'text 1001=Board; text 1003=3; check 1004=1; click 1'
save
nport-template Amp N2
nport-netlist Amp
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "definitions stored with the design" grep -qF "{ 'NportDefinitions'" p.tvproj
check "the board model stored" grep -qF "Model='PellowModel'" p.tvproj
sed -n '/^\* begin toplevel/,/^\.end/p' out.txt > session.txt
# A linked model keeps its own netlisting: the design writes it no template and no line.
check "the board model keeps its own template" grep -qx "template of N2: none" out.txt
check "the session writes no line of the board model" test "$(grep -c 'N2' session.txt)" -eq 0

"$host" netlist p.tvproj Amp > reopened.txt 2> err2.txt
check "reopened netlist runs" test $? -eq 0
sed -n '/^\* begin toplevel/,/^\.end/p' reopened.txt > again.txt
check "reopened netlists the same lines" cmp -s session.txt again.txt
check "no schematic error" test "$(grep -c 'schematic not read' reopened.txt)" -eq 0

# Saved again after reopening: the definitions stay.
printf 'save\n' > save.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj save.txt > /dev/null 2>> err.txt
check "resaved definitions kept" test "$(grep -c "^\s*{ 'Definition'" q.tvproj)" -eq 2

# The definitions gone: the schematic is not read, the user is told, no netlist passes for
# the design's, and the project is not saved over.
sed "/{ 'NportDefinitions'/,/} 'NportDefinitions'/d" p.tvproj > lost.tvproj
cp lost.tvproj kept.tvproj
"$host" netlist lost.tvproj Amp > lost.txt 2> lost_err.txt
check "netlist of an unread design fails" test $? -ne 0
check "unknown definition told" grep -qF "error 0: Amp: schematic not read: component 'N1': unknown definition 'Link'" lost.txt
check "no netlist printed" test "$(grep -c 'begin toplevel' lost.txt)" -eq 0
"$host" design kept.tvproj save.txt > /dev/null 2> kept_err.txt
check "saving refused" test $? -ne 0
check "refusal names the design" grep -qF "design 'Amp' was not read whole" kept_err.txt
check "saving loses nothing" cmp -s lost.tvproj kept.tvproj
check "no assertion" only_warnings err.txt
finish
