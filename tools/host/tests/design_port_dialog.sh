#!/usr/bin/env bash
# A port defined in its dialog through its tree item: two sources added (one switched off),
# an admittance termination and noise, committed as one undoable command; the project saved,
# reopened, netlisted with its ".PORT" statement and the enabled source only, and saved again
# unchanged.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Out out
port-item-edit Amp In 'select 1108=Voltage; click 1125; click 1125; select 1129=check 0,0; select 1144=Admittance; text 1105=20mS; text 1106=0; check 1229=1; text 1233=20; click 1' 'dialog 221: click 1' 'dialog 221: select 1123=DC; click 1'
ports Amp
port-template Amp In
sources Amp
undo Amp
ports Amp
sources Amp
redo Amp
port-item-edit Amp Out 'select 1108=Current; click 1125; click 2' 'dialog 221: click 1'
ports Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "dialogs ended" holds out.txt $'  dialog 221 OK\n  dialog 221 OK\n  dialog 248 OK\n'
check "two sources attached" grep -q '^In: number 1, .*, source Sinusoidal1, source DC1, noise on at 20cel$' out.txt
check "impedance from the admittance" grep -q '^In: number 1, reference none, impedance 50.000000Ohm + j(0.000000Ohm), ' out.txt
check "only the second source drives the port" \
  holds out.txt $'(IZ=0)) noise=@noise noisetemp=@noisetemp \nV@source2 %_0 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n.PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort NSRC=@NSRC\n'
check "sources listed" grep -q '^DC1: kind 1, polarity 1, port In' out.txt
check "one undo step" holds out.txt $'undo ChangePortProperty\nIn: number 1, reference none, impedance 50Ohm + j(0Ohm), symbol defaultinterfaceport\n'
check "undo takes the sources" test "$(grep -c '^DC1: ' out.txt)" -eq 1
check "cancelled dialog leaves nothing" grep -q '^Out: number 2, reference none, impedance 50Ohm + j(0Ohm), symbol defaultinterfaceport$' out.txt
check "admittance stored" grep -q "Prop('ry', 'Value', '20mS'" p.tvproj
check "noise stored" grep -q "Prop('noisetemporig', 'Text', '20cel'" p.tvproj

cp p.tvproj first.tvproj
"$host" netlist p.tvproj Amp > net.txt 2>&1
check "netlisted" test $? -eq 0
check "port resistor with its noise" grep -q '^RIn in inet_0 PORTNUM=1 RZ=50 IZ=0 noise=1 noisetemp=20 $' net.txt
check "enabled source on the chain" grep -q '^VDC1 inet_0 0 DC=' net.txt
check "disabled source left out" test "$(grep -c '^VSinusoidal1 ' net.txt)" -eq 0
check "port statement" grep -q '^.PORT in 0 1 RIn NSRC=1$' net.txt
printf 'port-item-edit Amp In %s\nsave\n' "'click 1'" > again.txt
"$host" design p.tvproj again.txt > out2.txt 2>&1
check "reopened dialog keeps the disabled source off" grep -q '^  dialog 248 OK$' out2.txt
"$host" netlist p.tvproj Amp > net2.txt 2>&1
check "same netlist after reopening" cmp -s net.txt net2.txt
finish
