#!/usr/bin/env bash
# A simulator result file listed through the module: its analyses by type, with the analyses
# whose data classes are not available yet and those of unknown types listed as skipped; a
# file that cannot be read is reported with its cause and a non-zero exit.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../../../soldata/fuzz/seeds/solution_load/analyses_be.sdf"
. "$here/lib/check.sh"
enter_work_dir

"$host" result "$sample" > out.txt 2> err.txt
rc=$?
check "listing exits 0" test "$rc" -eq 0
check "analysis count" grep -qx "analyses: 4" out.txt
check "AC listed by its id" grep -qx 'analysis 0 type "AC": Sweep1' out.txt
check "AC kind" grep -qx '  kind: AC' out.txt
check "AC offers F" grep -qx '  variables: F w R1.r' out.txt
check "unknown type" grep -qx 'analysis 3 type "ac": skipped (unknown type)' out.txt

"$host" result "$dir/missing.sdf" > out2.txt 2> err2.txt
rc=$?
check "missing file exits 1" test "$rc" -eq 1
check "missing file reported" grep -q "cannot read result file $dir/missing.sdf: " err2.txt
check "nothing listed" test ! -s out2.txt

printf 'not a result file' > junk.sdf
"$host" result junk.sdf > out3.txt 2> err3.txt
check "junk exits 1" test $? -eq 1
check "junk reported" grep -q "cannot read result file junk.sdf: " err3.txt

"$host" result > /dev/null 2> err4.txt
check "usage exits 2" test $? -eq 2

finish
