#!/usr/bin/env bash
# N-port components through the host: a linked model inserted with the design's commands
# (34232, 34235, 55543) and its dialog played by UI scripts places a component with its
# N-port block and template; undo and redo take both back and forth; a cancelled or refused
# dialog adds nothing; a command whose product's server is not installed is refused; a
# component's template follows its data.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
install-server BrevixKrelt.KreltScriptInterface
install-server Pellow.Application
insert-nport Amp 34232 'text 1001=Link; text 1002=Box3D; text 1003=2; click 1'
list Amp
tree Amp
undo Amp
list Amp
redo Amp
insert-nport Amp 55543 'text 1001=Board; text 1003=3; check 1004=1; click 1'
insert-nport Amp 55543 'text 1003=2; click 2'
refused insert-nport Amp 55543 'text 1003=0; click 1'
nport-template Amp N1
refused component-prop Amp N1 ID N2
refused edit-nport-data Amp Link_N1 Other data.s2p 2
list Amp

S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the linked model is placed" grep -qx "placed N-port component Link;N1 with 4 pins" out.txt
check "its block is listed" grep -qF "NportData 'Link_N1'" out.txt
check "Data folder shows it" holds out.txt $'  Data\n    Link_N1'
check "undo takes it back" grep -qx "undo Place N-port Component" out.txt
check "redo brings it back" grep -qx "redo Place N-port Component" out.txt
check "common reference: ports and one pin" grep -qx "placed N-port component Board;N2 with 4 pins" out.txt
check "cancel adds nothing" test "$(grep -cx 'no N-port component placed' out.txt)" -eq 2
check "refused port count told" grep -q "between 1 and 1000" out.txt
check "a field-solver link keeps its own" grep -qx "template of N1: none" out.txt
check "an inserted component's ID is its own" grep -q "The name 'N2' is taken by component" out.txt
check "a linked model's data are not edited by name" grep -q "'Link_N1' holds the data of a component: they are edited with the component" out.txt
check "the linked block is as it was" test "$(grep -c "^NportData 'Link_N1'" out.txt)" -ge 2 -a "$(grep -c "data.s2p" out.txt)" -eq 0
check "no assertion" test ! -s err.txt

# The extractor's server is not installed: its command is refused and nothing changes.
printf 'new-design B\ninsert-nport B 34235 "click 1"\n' > off.txt
"$host" design q.tvproj off.txt > /dev/null 2> offerr.txt
check "disabled command refused" test $? -ne 0
check "refusal named" grep -q "34235 is disabled" offerr.txt
finish
