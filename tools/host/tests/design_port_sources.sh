#!/usr/bin/env bash
# Sources, noise and load-pull tuners of a design's ports through the host: attach sources by
# name and remove one, switch a port's noise on and off, add a tuner that writes its ".tuner"
# statement and follows a rename in the tree, each one undoable step; templates and tuners
# survive save and reopen, and wrong steps are refused.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Out out
port-add-source Amp Out vsdc V1
port-add-source Amp Out vsdc V2
port-add-source Amp Out vsdc V3
port-remove-source Amp Out 1
port-remove-source Amp Out 1
port-remove-source Amp Out 1
port-source Amp In V1
port-source Amp In V2
port-source Amp In V3
port-template Amp In
port-remove-source Amp In 1
port-template Amp In
undo Amp
ports Amp
redo Amp
port-noise Amp Out on 16.85cel
port-template Amp Out
port-noise Amp Out off
port-template Amp Out
undo Amp
port-tuner Amp Out T1 IDEALA 1 2 3 4 5 6
ports Amp
undo Amp
ports Amp
redo Amp
tree-rename Amp T1 Tload
ports Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "series chain of three" holds out.txt $'\nV@source1 %_0 %_1 @sourcevalue1 \nV@source2 %_1 %_2 @sourcevalue2 \nV@source3 %_2 ?RefNode(@RefNode):( %1 ) @sourcevalue3 \n.PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort NSRC=@NSRC\n'
check "renumbered after a removal" holds out.txt $'\nV@source1 %_0 %_1 @sourcevalue1 \nV@source2 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n.PORT'
check "undo gives the first source back" grep -q '^In: number 1, .*, source V1, source V2, source V3$' out.txt
check "noise part" grep -q '(IZ=0)) noise=@noise noisetemp=@noisetemp $' out.txt
check "noise off: no noise part" holds out.txt $'(?RZ(RZ=@rz):(RZ=50) ?IZ(IZ=@iz):(IZ=0)) \n.PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort\n'
check "tuner named by its port" grep -q '^Out: number 2, .*, noise on at 16.85cel, tuner T1$' out.txt
check "undo takes the tuner and its name away" grep -q '^Out: number 2, .*, noise on at 16.85cel$' out.txt
check "port follows the tree rename" grep -q '^Out: number 2, .*, tuner Tload$' out.txt
check "sources stored renumbered" grep -q "Prop('source2', 'Text', 'V3'" p.tvproj
check "noise temperature stored" grep -q "Prop('noisetemporig', 'Text', '16.85cel'" p.tvproj
check "tuner block stored" grep -q "LoadPullTunerDatas(1, '1', '2', '3', '4', '5', '6')" p.tvproj

# A stored port whose source is a name the design does not define: the netlist is refused,
# naming the port and the source, rather than written with its placeholders. Without the
# sources the tuner is written.
sed "s/Prop('source1', 'Text', 'V2'/Prop('source1', 'Text', 'Gone'/" p.tvproj > gone.tvproj
check "a stored port names a source the design lacks" grep -q "Prop('source1', 'Text', 'Gone'" gone.tvproj
"$host" netlist gone.tvproj Amp > net.txt 2>&1
check "a source not defined refuses the netlist" test $? -ne 0
check "the refusal names the port and the source" grep -q "port 'In': its source 1 ('Gone') is not defined" net.txt
check "no placeholder is written" bash -c '! grep -q "sourcevalue" net.txt'
cp p.tvproj defined.tvproj
printf 'port-remove-source Amp In 1\nport-remove-source Amp In 1\nsave\n' > none.txt
"$host" design defined.tvproj none.txt > /dev/null 2>&1
"$host" netlist defined.tvproj Amp > net.txt 2>&1
check "tuner statement" holds net.txt $'\n.tuner Tload IDEALA (\n+\t1  2  3  4  5  \n+\t6   )\n'

cp p.tvproj first.tvproj
printf 'ports Amp\nport-template Amp In\nport-template Amp Out\ntree-rename Amp Tload T9\nports Amp\nundo Amp\nsave\n' > again.txt
"$host" design p.tvproj again.txt > out2.txt 2>&1
check "reopened" grep -q '^In: number 1, .*, symbol defaultinterfaceport, source V2, source V3$' out2.txt
check "reopened template" holds out2.txt $'@source2 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n.PORT'
check "reopened tuner still linked" grep -q '^Out: number 2, .*, tuner T9$' out2.txt
check "saved again unchanged" cmp -s first.tvproj p.tvproj

cat > bad.txt <<'S'
port-source Amp In V2
S
"$host" design p.tvproj bad.txt > /dev/null 2> err.txt
check "a source twice refused" grep -q "the port 'In' has the source 'V2'" err.txt
for step in 'port-remove-source Amp In 4' 'port-noise Amp In loud' 'port-noise Amp In on hot' \
            'port-tuner Amp In T2 WIDE' 'port-tuner Amp In Tload IDEAL' 'port-tuner Amp Out T2 IDEAL' \
            'port-source Amp Nope V1' 'port-source Amp In Undefined'; do
  printf '%s\n' "$step" > bad.txt
  "$host" design p.tvproj bad.txt > /dev/null 2> err.txt
  check "refused: $step" test $? -ne 0 -a -s err.txt
done
check "refusals change nothing" cmp -s first.tvproj p.tvproj

# A port takes sources of its own: a placed source's, or one another port has, is refused.
printf '%s\n' 'place-source Amp V9 vdc in 0' 'port-add-source Amp Out vssin Drv' 'save' > held.txt
"$host" design p.tvproj held.txt > out.txt 2>&1
check "a placed source and a port's source" grep -q "^placed source vdc1$" out.txt
cp p.tvproj held.tvproj
for step in 'port-source Amp In vdc1' 'port-source Amp In drv'; do
  printf '%s\n' "$step" > bad.txt
  "$host" design p.tvproj bad.txt > /dev/null 2> err.txt
  check "refused: $step" test $? -ne 0
  check "the holder named: $step" grep -q "is held by '\(V9\|Out\)'; a port takes sources of its own" err.txt
done
check "those refusals change nothing" cmp -s held.tvproj p.tvproj
finish
