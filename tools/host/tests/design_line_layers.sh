#!/usr/bin/env bash
# Transmission lines and layout layers through the host: a line placed where no substrate
# is defined stays unbound; lines placed in a sub-design take the first substrate of their
# dielectric kind from the enclosing design, a line of a kind no substrate has stays
# unbound, a component that is no transmission line takes the first substrate of any kind;
# the layers of a substrate's stack are made in the layout with rotating colours and
# patterns, made again they are updated, not added; the layout is saved.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Top
new-design Sub
sub-design Sub Top
place-line Top TL0 MSTRL
add-line-substrate Top Micro 0
add-line-substrate Top Strip 1
place-line Sub TL1 SLTRL
place-line Sub TL2 mstrl
place-line Sub TL3 GCPWTRL
schematic-place Sub R1 tline
line-props Sub
layout-layers Top Strip L1
layout-layers Top Strip L2
layout-layers Top Missing L3
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script stops at the missing substrate" test $? -ne 0
check "no substrate yet: unbound" grep -qx "TL0: sub unbound" out.txt
check "stripline takes the stripline" grep -qx "TL1: sub 'Strip'" out.txt
check "kind by name ignoring case" grep -qx "TL2: sub 'Micro'" out.txt
check "no grounded coplanar substrate" grep -qx "TL3: sub unbound" out.txt
check "not a line: the first of any kind" grep -q "^R1: sub 'Micro'" out.txt
check "five layers made, then the same five" test "$(grep -c '^layer_[0-4]: ' out.txt)" -eq 10
check "first layer" grep -qx "layer_0: type 2, kind 1, material '_temp_1', thickness 0mm, elevation 0mm, pattern 4, colour (63, 63, 63), owner 'L1'" out.txt
check "dielectric above it" grep -q "^layer_1: type 1, .*elevation 0mm, pattern 2, colour (127, 0, 0), owner 'L1'$" out.txt
check "conductor at half height" grep -q "^layer_2: type 0, .*elevation 0.5mm, pattern 3, colour (0, 127, 0), owner 'L1'$" out.txt
check "made again: updated, colours kept" test "$(grep -c "colour (127, 0, 0), owner 'L1'" out.txt)" -eq 2
check "no owner L2" test "$(grep -c "owner 'L2'" out.txt)" -eq 0
check "missing substrate told" grep -q "no layers made from 'Missing'" err.txt

sed -i '$d' build.txt
echo save >> build.txt
rm -f p.tvproj
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "saved script runs" test $? -eq 0
check "layout saved" grep -q "layer_4" p.tvproj
check "no assertion" test ! -s err.txt
finish
