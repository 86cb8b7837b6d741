#!/usr/bin/env bash
# The report curves of a solved design as tables: a linear network setup over the frequency
# and a swept variable "w" that no design variable defines is analysed on the stand-in
# engine, then a point set of its solution (x the frequency, w the family) is filled with
# report quantities and every curve printed: x, w and the values; a quantity the results
# lack is shown as not known at every point, never as made-up zeros.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 in
place-port Amp P2 out
add-lna Amp Lin LNA 'F=LIN 1GHz 3GHz 1GHz' 'w=1 2'
save
S
"$host" design p.tvproj build.txt > /dev/null 2>&1
check "project made" test -s p.tvproj

cat > lna.job <<'J'
result
  analysis LNA
  sweep w values 1 2
  frequencies linear 1e9 3e9 3
  port P1 50
  port P2 50
  s 1 1 constant 0.2 -0.1
  s 2 1 pole 4 3e9
  s 1 2 constant 0.05 0
  s 2 2 pole 0.3 5e9
end
done 0
J
"$host" --engine-script lna.job analyze p.tvproj Amp point-sets Lin 'S(P2,P1)' K KCSR > out.txt 2> err.txt
check "runs" test $? -eq 0
check "the run completed" grep -qx "info: Run 1: simulation of setup 1 of 'Amp' completed." out.txt
check "x the frequency, a curve per w" grep -qx "point set of Lin: x F, 2 curve(s)" out.txt
check "S21 of w=2 as a table" holds out.txt $'curve S(P2,P1) w=2 (3 points)\n  x\tw\tS(P2,P1)\n  1e+09\t2\t3.6-1.2j\n  2e+09\t2\t2.76923-1.84615j\n  3e+09\t2\t2-2j\n'
check "both curves of S21" test "$(grep -c '^curve S(P2,P1) w=' out.txt)" -eq 2
check "K from the results" holds out.txt $'curve K w=1 (3 points)\n  x\tw\tK\n  1e+09\t1\t2.31966\n'
check "KCSR not in the results: not known" holds out.txt $'curve KCSR w=1 (3 points)\n  x\tw\tKCSR\n  1e+09\t1\tnan\n'
check "no made-up zero" bash -c '! grep -q "	0$" out.txt'

"$host" --engine-script lna.job analyze p.tvproj Amp point-sets Other K > out.txt 2> err.txt
check "unknown setup refused" test $? -eq 1
check "unknown setup named" grep -q "no solution of a setup named 'Other'" err.txt
"$host" analyze p.tvproj Amp point-sets > out.txt 2> err.txt
check "no setup given: usage" test $? -eq 1
finish
