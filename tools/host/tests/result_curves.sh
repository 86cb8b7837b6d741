#!/usr/bin/env bash
# Curves of a transient result file printed through the module: the time curve with its x
# values, the decimated outline and the spectrum; unknown analyses and quantities are reported
# with a non-zero exit.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../../../soldata/fuzz/seeds/solution_load/transient.sdf"
. "$here/lib/check.sh"
enter_work_dir

"$host" result "$sample" --curve 'V(out)' > time.txt 2> err.txt
check "time curve exits 0" test $? -eq 0
check "time heading" grep -qx 'curve V(out) of TRAN, domain Time: 41 real values' time.txt
check "first sample" grep -qx "$(printf '0\t1')" time.txt
check "last sample" grep -qx "$(printf '1e-06\t1')" time.txt

"$host" result "$sample" --curve IR1 --analysis tran --domain Decimated > dec.txt 2> err.txt
check "decimated exits 0" test $? -eq 0
check "decimated heading" grep -q '^curve IR1 of TRAN, domain Decimated: [0-9]* real values$' dec.txt

"$host" result "$sample" --curve 'V(out)' --domain Spectral > spec.txt 2> err.txt
check "spectrum exits 0" test $? -eq 0
check "spectrum heading" grep -qx 'curve V(out) of TRAN, domain Spectral: 11 complex values' spec.txt
check "spectrum columns" grep -qx "$(printf 'x\tre\tim')" spec.txt

"$host" result "$sample" --curve 'V(out)' --analysis nope > none.txt 2> err.txt
check "unknown analysis exits 1" test $? -eq 1
check "unknown analysis reported" grep -q 'no analysis nope in the result file' err.txt
"$host" result "$sample" --curve 'V(nowhere)' > none.txt 2> err.txt
check "unknown quantity exits 1" test $? -eq 1
check "unknown quantity reported" grep -q 'no analysis offers V(nowhere)' err.txt
"$host" result "$sample" --curve > /dev/null 2>&1
check "missing name exits 2" test $? -eq 2

finish
