#!/usr/bin/env bash
# Network quantities and design circles of a linear-network result file printed through the
# module: S(2,1) over the frequencies of each sweep combination, a renormalised name, stability,
# gain and noise circles at a frequency; names that are no quantity or circle, a bad frequency
# and a file without a linear network analysis are reported with a non-zero exit.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../../../soldata/fuzz/seeds/solution_load/linear_network.sdf"
transient="$here/../../../soldata/fuzz/seeds/solution_load/transient.sdf"
. "$here/lib/check.sh"
enter_work_dir

"$host" result "$sample" --network 'S(2,1)' > s21.txt 2> err.txt
check "network exits 0" test $? -eq 0
check "network heading" grep -qx 'network S(2,1) of LNA: 2 ports, 5 frequencies' s21.txt
check "one block per sweep value" test "$(grep -c '^F	re	im$' s21.txt)" -eq 2
check "second combination named" grep -qx 'w=2' s21.txt
check "five values each" test "$(grep -c '^[0-9]*	' s21.txt)" -eq 10

"$host" result "$sample" --network 'S(1,1)' > s11.txt 2> err.txt
"$host" result "$sample" --network 'S(1,1,Zo=75)' > s11z.txt 2> err.txt
check "renormalised name exits 0" test $? -eq 0
check "renormalisation changes the values" test "$(sed -n 4p s11.txt)" != "$(sed -n 4p s11z.txt)"

"$host" result "$sample" --circle KCL --at 2e9 > kcl.txt 2> err.txt
check "circle exits 0" test $? -eq 0
check "circle heading" grep -qx 'circle KCL of LNA at F=2000000000' kcl.txt
check "circle per combination" grep -q '^w=1: centre [-0-9.e+]*[-+][0-9.e+-]*j radius [-0-9.e+]* stability flag \(true\|false\)$' kcl.txt
for name in 'GPCL(gain=10dB)' 'RHOS(gamma=0.1-j0.2 gain=10)' 'MCL(gamma=0+j0 gain=10 mismatch=0.8)' 'NC(value=2dB)'; do
    "$host" result "$sample" --circle "$name" --at 3e9 --analysis lna > c.txt 2> err.txt
    check "circle $name" test $? -eq 0
done

"$host" result "$sample" --circle kcl --at 2e9 > none.txt 2> err.txt
check "unknown circle exits 1" test $? -eq 1
check "unknown circle reported" grep -q 'kcl names no design circle' err.txt
"$host" result "$sample" --network 'Q(1,1)' > none.txt 2> err.txt
check "unknown quantity exits 1" test $? -eq 1
check "unknown quantity reported" grep -q 'Q(1,1) is no network quantity of LNA' err.txt
"$host" result "$transient" --network 'S(2,1)' > none.txt 2> err.txt
check "no linear network analysis exits 1" test $? -eq 1
check "no linear network analysis reported" grep -q 'no linear network analysis in the result file' err.txt
"$host" result "$sample" --circle KCL --at 2GHz > none.txt 2> err.txt
check "bad frequency exits 2" test $? -eq 2
"$host" result "$sample" --circle KCL > none.txt 2> err.txt
check "circle without frequency exits 2" test $? -eq 2
"$host" result "$sample" --network 'S(2,1)' --circle KCL --at 1e9 > none.txt 2> err.txt
check "two requests exit 2" test $? -eq 2

finish
