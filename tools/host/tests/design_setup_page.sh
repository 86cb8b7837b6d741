#!/usr/bin/env bash
# The common part of a setup page in the wizard, played by UI scripts: the options block
# chosen in its dialog, the additional options in the netlist-text dialog, the alter block,
# the outputs chosen in the output dialog (the voltage of the source's net, a harmonic); the
# netlist that follows, the options reset to the default and "<None>" again, Back and
# forward keeping the edits, a design without ports refusing load pull (the edit left undone), and Finish refusing
# a sweep of too many points and warning of one of several segments.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-source Amp V1 vdc out 0
add-options Amp Fast gen_resmin=1e-6
add-alter Amp Hot 'hot=.temp 85'
add-hb1tone Amp HB 5 1GHz
setup-wizard-edit Amp HB 'click 1524; click 1525; select 1244=Hot; click 1159; click 12325' 'dialog 3148: select 1006=Fast; click 1' 'dialog 30100: text 30101=  reltol=1e-4 ; click 1' 'dialog 684: text 1580=V(out); click 1582; text 1580=F1; click 1582; click 1'
setup-netlist Amp HB
setup-outputs Amp HB
refused setup-wizard-edit Amp HB 'select 1244=<None>; click 1524; click 12323; click 12324; check 1277=1; click 12325' 'dialog 3148: select 1006=(Default Options); click 1'
setup-wizard-edit Amp HB 'select 1244=<None>; click 1524; click 12323; click 12324; click 12325' 'dialog 3148: select 1006=(Default Options); click 1'
setup-netlist Amp HB
add-dc Amp DC 'F=LINC 1 2 2000000' T=1
setup-wizard-edit Amp DC 'click 12325; click 2'
edit-dc Amp DC DC 'F=LIN 1 2 0.5 7' T=1
setup-wizard-edit Amp DC 'click 12325'
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the three dialogs the page opened, then Finish" \
  holds out.txt $'edited \'HB\'\n  dialog 3148 OK\n  dialog 30100 OK\n  dialog 684 OK\n  dialog 3010 Finish\n'
check "options block, additional options and alter block in the netlist" \
  holds out.txt $'.OPTIONS resmin=1e-06\n.OPTIONS reltol=1e-4\n.HB MAXK=5 \n'
check "the alter section" holds out.txt $'.alter hot\n.temp 85\n'
check "the chosen outputs" \
  holds out.txt $'  output F1 (type 4)\n  output V(out) (type 3)\n  filter: V(out)\n  harmonics: F1\n'
check "a design without ports refuses load pull" \
  holds out.txt $'  dialog 3148 OK\n  dialog 3010 Finish\n    problem: control 1277 did not take the action\n'
check "default options and <None> write no block; Back kept the edits" \
  test "$(grep -c '^.OPTIONS resmin' out.txt)" -eq 1 -a "$(grep -c '^.alter hot' out.txt)" -eq 1
check "too many points keep the wizard" \
  holds out.txt $'  dialog 3010 Cancel\n    box: F has too many sweep points. Limit the number of sweep points to 1e+6 or less.\n'
check "several segments warn and finish" \
  holds out.txt $'  dialog 3010 Finish\n    message: warning 24000/24000: F\n'
check "the default options are saved as no name" test "$(grep -c "OptionName=''" p.tvproj)" -ge 2
finish
