#!/usr/bin/env bash
# An options block edited through the "Solution Options" dialog and its pages by UI
# scripts: the ".OPTIONS" lines that result, nested "DC Advanced" runs, a field that is not
# a number, Cancel, and the edits saved with the project.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > edit.txt <<'S'
new-design Amp
add-options Amp Opt dc_maxiter=300 ts_reltol=0.01
dialog-options Amp Opt 0 'click 1'
dialog-options Amp Opt 0 'page 2; text 2065=200; select 1174=Alpha,Beta & device; click 2067; click 1' 'dialog 502: text 2068=9; click 1'
dialog-options Amp Opt 0 'page 2; click 2067; text 2061=0.5; click 1' 'dialog 502: text 2069=70'
dialog-options Amp Opt 2 'page 3; text 2077=Gear; check 1246=1; text 2073=0.001; text 1532=Fast; click 1'
refused dialog-options Amp Fast 2 'page 3; text 2071=abc; click 1'
dialog-options Amp Fast 3 'check 1167=1; text 1239=1e-4; click 2'
refused dialog-options Amp Fast 0 'text 2065=1; click 1'
save
S
"$host" design p.tvproj edit.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "untouched dialog keeps the lines" holds out.txt $'unchanged \'Opt\'\n  dialog 675 OK\n.OPTIONS dc.max_newton_iterations=300\n'
check "default typed, entry chosen, advanced confirmed" \
  holds out.txt $'  dialog 502 OK\n  dialog 675 OK\n.OPTIONS dc.conv=5 dc.gmres_max_iterations=9\n'
check "advanced closed without OK keeps the page's value" \
  holds out.txt $'  dialog 502 Cancel\n  dialog 675 OK\n.OPTIONS dc.conv=5 dc.gmres_max_iterations=9 dc.reltol=0.5\n'
check "method kept as typed, reltol default gone, renamed" \
  holds out.txt $'edited \'Fast\'\n  dialog 675 OK\n.OPTIONS method=Gear s_element.convolution=1\n'
check "a bad number is reported and nothing changes" holds out.txt $'cancelled\n  dialog 675 Cancel\n    box: Orvelsim: Please enter a number.\n'
check "cancel writes nothing" test "$(grep -c "^cancelled" out.txt)" -eq 2
check "controls of a page not shown are out of reach" grep -q "problem: control 2065 did not take the action" out.txt
check "saved" grep -q "ts_intmethod='Gear'" p.tvproj
check "nothing of the cancelled dialogs saved" bash -c "! grep -q 'gen_resmin' p.tvproj"

printf "dialog-options Amp Fast x 'click 1'\n" > bad.txt
"$host" design p.tvproj bad.txt > /dev/null 2> err2.txt
check "a bad group is refused" grep -q "bad option group 'x'" err2.txt
printf "dialog-options Amp Fast 0 'page'\n" > bad.txt
"$host" design p.tvproj bad.txt > /dev/null 2> err2.txt
check "a bad UI script is refused" grep -q "bad UI script" err2.txt
finish
