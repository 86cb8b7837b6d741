#!/usr/bin/env bash
# NMF model files parsed through the module and listed; stream-form model data compiled and
# interpolated; missing files, files that give no model and bad arguments are reported.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/../../../network/fuzz/seeds"
. "$here/lib/check.sh"
enter_work_dir

"$host" nmf "$seeds/nmf_file/standard" > out.txt 2> err.txt
check "nmf exits 0" test $? -eq 0
check "model count" grep -qx "models: 1" out.txt
check "standard header" grep -qx "  ports 2, network type S, format MA, reference impedances (50, 0) (25, -5)" out.txt
check "sets sorted by bias" grep -qx "  network set 1: BIAS = 2, 18 values" out.txt
check "noise row" grep -qx "    row 2 0.7 0.3 40 0.2" out.txt

"$host" nmf "$seeds/nmf_file/special" > out2.txt 2> err2.txt
check "special exits 0" test $? -eq 0
check "six models" grep -qx "models: 6" out2.txt
check "unit suffixes" grep -qx "    row 1500000000 40" out2.txt

printf 'VAR MODELFMT = MAFET NEUTRAL MODEL FORMAT\nVAR FORMAT = XY\n' > bad.nmf
"$host" nmf bad.nmf > out3.txt 2> err3.txt
check "bad file exits 1" test $? -eq 1
check "message with its line" grep -qx "line 2: Invalid complex format specification statement." out3.txt
check "bad file reported" grep -q "NMF file bad.nmf: no model read" err3.txt

"$host" nmf "$dir/missing.nmf" > /dev/null 2> err4.txt
check "missing file exits 1" test $? -eq 1
check "missing file reported" grep -q "cannot read NMF file $dir/missing.nmf: no such file" err4.txt

"$host" enmf "$seeds/enmf_text/amplifier" --compile --at 0.0001,1 > out5.txt 2> err5.txt
check "compile exits 0" test $? -eq 0
check "compiled model" grep -qx "compiled model \*ampm2<h1>\*NF" out5.txt
check "independent in watts" grep -qx "  independent P1: unit class 25, scale 1, interpolation yes" out5.txt
check "interpolated at the first point" grep -qx "  set 1 ampm2<h1> at 0.0001: 0.00141253754462275 -2.25" out5.txt
check "interpolated above the table" grep -qx "  set 1 NF at 1: 1" out5.txt
check "no temporary file left" test -z "$(ls -A | grep -v '^out\|^err\|^bad')"

"$host" enmf "$seeds/enmf_text/amplifier" --compile > out6.txt 2> err6.txt
check "midpoints by default" grep -q "^  set 1 NF at 0.000611009227150982: " out6.txt

printf '\n' > empty.enmf
"$host" enmf empty.enmf --compile > /dev/null 2> err7.txt
check "nothing to compile exits 1" test $? -eq 1
check "nothing to compile reported" grep -q "no finished block" err7.txt

"$host" enmf "$seeds/enmf_text/amplifier" --compile --at 1,x > /dev/null 2> err8.txt
check "bad points exit 2" test $? -eq 2
"$host" nmf > /dev/null 2> err9.txt
check "nmf usage exits 2" test $? -eq 2

finish
