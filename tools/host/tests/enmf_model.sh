#!/usr/bin/env bash
# Behavioural-model data in the stream form read through the module: listed, written back
# as the same stream text, written as an NMF file; unreadable files and text the data refuses
# are reported with a non-zero exit.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../../../network/fuzz/seeds/enmf_text/amplifier"
. "$here/lib/check.sh"
enter_work_dir

"$host" enmf "$sample" > out.txt 2> err.txt
check "listing exits 0" test $? -eq 0
check "block count" grep -qx "blocks: 1" out.txt
check "block line" grep -qx 'block "Amp": model type ENMF, 4 definitions, 1 data sets' out.txt
check "definition without unit" grep -qx "  definition X: unit (none), interpolation no" out.txt
check "independent" grep -qx "  definition P1: unit dBm, interpolation yes, independent" out.txt
check "parameter value" grep -qx "    Tone1 = 1000000000" out.txt
check "column" grep -qx "    column ampm2<h1>: MA, unit dBm" out.txt
check "row" grep -qx "    row 0.5 0.333333333333333 123456789012 1e-300" out.txt
sed -n '/^stream form:$/,$p' out.txt | tail -n +2 > back.txt
check "written back unchanged" cmp -s back.txt "$sample"

"$host" enmf "$sample" --nmf model.nmf > out2.txt 2> err2.txt
check "nmf exits 0" test $? -eq 0
check "nmf reported" grep -qx "NMF file written: model.nmf" out2.txt
check "nmf column header" grep -q "	% P1			  	ampm2<h1>(dBm)" model.nmf
check "nmf row" grep -q "^           0.5       0.333333    1.23457e+11         1e-300 $" model.nmf
check "no model type line" bash -c "! grep -q MODELTYPE model.nmf"

"$host" enmf "$sample" --nmf "$dir/no/such/model.nmf" > out3.txt 2> err3.txt
check "unwritable nmf exits 1" test $? -eq 1
check "unwritable nmf reported" grep -q "cannot write NMF file $dir/no/such/model.nmf" err3.txt

"$host" enmf "$dir/missing.enmf" > out4.txt 2> err4.txt
check "missing file exits 1" test $? -eq 1
check "missing file reported" grep -q "cannot read model file $dir/missing.enmf: no such file" err4.txt

printf 'BEGIN BLOCK\nVAR MODELTYPE = MIXERSPURS\nVAR PARAMETER = LO  Unit:dBm  INTERPOLATION:Yes\nBEGIN DATA\n' > spur.enmf
"$host" enmf spur.enmf > out5.txt 2> err5.txt
check "refused text exits 1" test $? -eq 1
check "refused text reported" grep -q "reading stopped" err5.txt
check "what was read is listed" grep -qx "  definition LO: unit dBm, interpolation yes" out5.txt

"$host" enmf > /dev/null 2> err6.txt
check "usage exits 2" test $? -eq 2

finish
