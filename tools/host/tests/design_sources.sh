#!/usr/bin/env bash
# A circuit design's sources through the host: place source components, which get their
# model keyword, required parameters, default name and symbol; attach port sources to a
# port; change, rename and remove sources with undo and redo; see them in the
# "Excitations" folder; save, reopen and save again unchanged; wrong steps are refused.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp In in
place-source Amp V1 vdc a 0
place-source Amp V2 vpulse b 0
place-source Amp I1 isin c 0
port-add-source Amp In vssin Drive
port-add-source Amp In issin
sources Amp
ports Amp
port-template Amp In
source-set Amp Drive f 2GHz
source-set Amp vdc1 v 5V
source-set Amp vdc1 note hot
source-delete Amp vdc1 note
undo Amp
sources Amp
redo Amp
source-rename Amp Drive Main
ports Amp
undo Amp
ports Amp
redo Amp
source-remove Amp isin1
sources Amp
undo Amp
source-remove Amp Sinusoidal1
ports Amp
port-template Amp In
undo Amp
tree Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
# Sources are named after the product's kinds; a generic model keyword is its own stem.
check "default names" grep -q '^placed source vpulse1$' out.txt
check "default names of the product's kinds" grep -q '^added source Sinusoidal1$' out.txt
# The symbol's default template comes first; the source adds its keyword and parameters.
check "model keyword and required parameters" \
  grep -q '^vdc1: kind 0, polarity 1, component V1 (vdc), TarvicNetlist=vdc:@ID %0 %1 \&(#)^(Name,primitive,EditSource), primitive=vdc, v=0\.$' out.txt
check "symbol of the kind" grep -q '^vpulse1: kind 0, polarity 1, component V2 (vpulset), primitive=vpulse, v1=0., v2=0., TarvicNetlist=vpulse:@ID %0 %1 \&(#)^(Name,primitive,EditSource)$' out.txt
check "current source" grep -q '^isin1: kind 0, polarity 2, component I1 (isin)' out.txt
check "port sources with their models' parameters" grep -q '^Drive: kind 2, polarity 1, port In, primitive=vssin, vdc=0., v=1., f=1e9' out.txt
check "port lists its sources" grep -q '^In: .*, source Drive, source Sinusoidal1$' out.txt
check "series voltage chain" holds out.txt $'\nV@source1 %_0 %_1 @sourcevalue1 \nV@source2 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n'
check "undo of a deletion" grep -q '^vdc1: kind 0, polarity 1, component V1 (vdc), TarvicNetlist=vdc:@ID %0 %1 \&(#)^(Name,primitive,EditSource), primitive=vdc, v=5V, note=hot$' out.txt
check "rename followed by the port" grep -q '^In: .*, source Main, source Sinusoidal1$' out.txt
check "rename undone" test "$(grep -c '^In: .*, source Drive, source Sinusoidal1$' out.txt)" -eq 2
check "component source removed" test "$(grep -c '^isin1:' out.txt)" -eq 2
check "port source removed and the chain rebuilt" grep -q '^In: .*, source Main$' out.txt
check "one source left in the template" holds out.txt $'\nV@source1 %_0 ?RefNode(@RefNode):( %1 ) @sourcevalue1 \n.PORT'
check "excitations folder" grep -qzF $'  Excitations\n    vdc1\n    vpulse1\n    Main\n    isin1\n    Sinusoidal1\n' out.txt
check "stored list" grep -q "sourcemgr('V1', 'V2', 'portsrc_Main', 'I1', 'portsrc_Sinusoidal1')" p.tvproj
check "port source block" grep -q "{ 'portsrc_Main'" p.tvproj

cp p.tvproj first.tvproj
printf 'sources Amp\nports Amp\nsource-rename Amp Main Lead\nports Amp\nundo Amp\nsave\n' > again.txt
"$host" design p.tvproj again.txt > out2.txt 2>&1
check "reopened" grep -q '^Main: kind 2, polarity 1, port In, primitive=vssin, vdc=0., v=1., f=2GHz' out2.txt
check "reopened component source" grep -q '^vdc1: kind 0, polarity 1, component V1 (vdc), TarvicNetlist=vdc:@ID %0 %1 \&(#)^(Name,primitive,EditSource), primitive=vdc, v=5V$' out2.txt
check "reopened rename followed by the port" grep -q '^In: .*, source Lead, source Sinusoidal1$' out2.txt
check "saved again unchanged" cmp -s first.tvproj p.tvproj

for step in 'source-set Amp Nope f 1' 'place-source Amp R1 res a b' 'place-source Amp V1 vdc a 0' \
            'port-add-source Amp In vssin vdc1' 'port-add-source Amp Out vssin' 'source-set Amp vdc1 Name X' \
            'source-rename Amp Main vdc1' 'source-delete Amp vdc1 primitive'; do
  printf '%s\n' "$step" > bad.txt
  "$host" design p.tvproj bad.txt > /dev/null 2> err.txt
  check "refused: $step" test $? -ne 0 -a -s err.txt
done
check "refusals change nothing" cmp -s first.tvproj p.tvproj
finish
