#!/usr/bin/env bash
# The road from an analysis to the pictures, as a new user takes it on the sample project: the
# linear network setup is analysed on the stand-in engine with the sample job script, then a
# report of its S-parameters prints each trace as a table of the scripted values and the report
# window draws it (a rectangular plot), and the Smith tool's report is drawn as a Smith chart.
# What cannot be reported (an unknown design, setup or quantity, a setup never analysed) is
# said clearly and ends with a failure status; the project stays as it was.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/sample.tvproj" s.tvproj
"$host" report s.tvproj LowNoiseAmp LinearFrequency > out.txt 2> err.txt
check "not analysed: refused" test $? -eq 1
check "not analysed: told what to do" grep -q "has no results: analyze it first" err.txt

"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "analysed" test $? -eq 0
cp s.tvproj analysed.tvproj

mkdir pics
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' --svg pics --smith > out.txt 2> err.txt
check "reported" test $? -eq 0
check "the report and its trace" holds out.txt $'report \'LinearFrequency S(Port2,Port1)\': 1 trace(s), rectangular plot\ntrace 1: S(Port2,Port1) against F, 1 curve(s)\ncurve S(Port2,Port1) (91 points)\n  x\tS(Port2,Port1)\n  1e+09\t3.6-1.2j\n  1.1e+09\t'
check "the scripted value at 10 GHz" grep -qx $'  1e+10\t0.330275-1.10092j' out.txt
check "the plot written" grep -qx "picture: pics/LinearFrequency_S_Port2_Port1_.svg" out.txt
check "the plot is whole" bash -c 'tail -1 pics/LinearFrequency_S_Port2_Port1_.svg | grep -qx "</svg>"'
check "the x axis in GHz" grep -q ">F \[GHz\]<" pics/LinearFrequency_S_Port2_Port1_.svg
check "the y axis" grep -q ">mag(S(Port2,Port1))<" pics/LinearFrequency_S_Port2_Port1_.svg
check "the Smith tool's report" holds out.txt $'trace 1: S(Port1,Port1) against F, 1 curve(s)\ncurve S(Port1,Port1) (91 points)\n  x\tS(Port1,Port1)\n  1e+09\t0.4-0.2j\n'
check "the Smith chart written" grep -qx "picture: pics/LowNoiseAmp_Smith_Chart.svg" out.txt
check "a Smith chart" grep -q 'class="unit-circle"' pics/LowNoiseAmp_Smith_Chart.svg
check "S11 at 1 GHz on the chart" grep -q 'points="380.00,300.00 ' pics/LowNoiseAmp_Smith_Chart.svg
check "the project unchanged" cmp -s s.tvproj analysed.tvproj

"$host" report s.tvproj LowNoiseAmp LinearFrequency > out.txt 2> err.txt
check "no quantity named: the first offered" grep -q "^trace 1: S(Port1,Port1) against F" out.txt
check "no pictures unasked" bash -c '! grep -q "^picture" out.txt'

# A result that holds only some of the setup's 91 frequencies (the setup's sweep edited after
# its run at other frequencies): every value stands at the frequency the result holds it at,
# in the tables and in the picture.
partial() { # name, the sweep the run solves, lines of the job's result after its ports
  sed "s/Data='LINC 1GHz 10GHz 91'/Data='$2'/" "$samples/sample.tvproj" > "$1.tvproj"
  printf 'result\n  analysis LNA\n%s\n  port Port1 50\n  port Port2 75\nend\ndone 0\n' "$3" > "$1.job"
  "$host" analyze "$1.tvproj" LowNoiseAmp LinearFrequency --engine-script "$1.job" > out.txt 2> err.txt
  check "$1: analysed" test $? -eq 0
  sed -i "s/Data='$2'/Data='LINC 1GHz 10GHz 91'/" "$1.tvproj"
  mkdir -p "$1-pics"
  "$host" report "$1.tvproj" LowNoiseAmp LinearFrequency 'S(Port2,Port1)' --svg "$1-pics" > "$1.txt" 2> "$1.err"
  check "$1: reported" test $? -eq 0
}
partial three '1GHz,2GHz,4GHz' $'  frequencies values 1e9 2e9 4e9\n  s 2 1 values 0.5 0.25 0.125 -0.5 -1.5 0.75'
check "three frequencies: each value at its own" holds three.txt $'curve S(Port2,Port1) (3 points)\n  x\tS(Port2,Port1)\n  1e+09\t0.5+0.25j\n  2e+09\t0.125-0.5j\n  4e+09\t-1.5+0.75j\n'
check "three frequencies: none at 1.1 GHz" bash -c '! grep -q "^  1.1e+09" three.txt'
# The plot's three points: 2 GHz lies a third of the way from 1 to 4 GHz.
check "three frequencies: the plot at 1, 2 and 4 GHz" python3 -c '
import re, sys
svg = open("three-pics/LinearFrequency_S_Port2_Port1_.svg").read()
lines = re.findall(r"<polyline[^>]*points=\"([^\"]*)\"", svg)
xs = [float(p.split(",")[0]) for p in lines[-1].split()] if lines else []
sys.exit(not (len(xs) == 3 and abs((xs[1] - xs[0]) / (xs[2] - xs[0]) - 1 / 3) < 1e-3))'
partial half 'LINC 1GHz 5.9GHz 50' $'  frequencies linear 1e9 5.9e9 50\n  s 2 1 constant 0.5 0.25'
check "first 50 of 91: 50 values" grep -q "^curve S(Port2,Port1) (50 points)" half.txt
check "first 50 of 91: the last at 5.9 GHz" grep -qx $'  5.9e+09\t0.5+0.25j' half.txt
check "first 50 of 91: nothing after it" bash -c '! grep -q "^  6e+09" half.txt'

for c in "Nothing LinearFrequency|no design named 'Nothing'" \
         "LowNoiseAmp Missing|no setup named 'Missing' in design 'LowNoiseAmp'" \
         "LowNoiseAmp LinearFrequency Bogus(1)|quantity 'Bogus(1)' is not offered"; do
  words="${c%%|*}"; said="${c#*|}"
  "$host" report s.tvproj $words > out.txt 2> err.txt
  check "$words: refused" test $? -eq 1
  check "$words: told" grep -qF "$said" err.txt
done
"$host" report s.tvproj LowNoiseAmp LinearFrequency --svg no-such-folder > out.txt 2> err.txt
check "missing picture folder refused" test $? -eq 1
# A picture that cannot be written says why; a link at its name is replaced, not followed.
echo precious > kept.txt
rm -f pics/LinearFrequency_S_Port2_Port1_.svg
ln -s ../kept.txt pics/LinearFrequency_S_Port2_Port1_.svg
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' --svg pics > out.txt 2> err.txt
check "picture over a link: written" test $? -eq 0
check "picture over a link: the link's file kept" grep -qx precious kept.txt
check "picture over a link: a file of its own" test ! -L pics/LinearFrequency_S_Port2_Port1_.svg
mkdir pics/LinearFrequency_S_Port2_Port1_.svg.d && rm pics/LinearFrequency_S_Port2_Port1_.svg && \
  mv pics/LinearFrequency_S_Port2_Port1_.svg.d pics/LinearFrequency_S_Port2_Port1_.svg
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' --svg pics > out.txt 2> err.txt
check "picture not written: failure" test $? -eq 1
check "picture not written: the cause" grep -q "the picture was not written: pics/LinearFrequency_S_Port2_Port1_.svg: Is a directory" err.txt

# A damaged solution file is named as such, not as a setup without results.
cp s.tvproj d.tvproj
cp -r s.results d.results
printf 'not a solution file\n' > d.results/LowNoiseAmp.sol
"$host" report d.tvproj LowNoiseAmp LinearFrequency > out.txt 2> err.txt
check "damaged solution file: refused" test $? -eq 1
check "damaged solution file: named" grep -q "the solution file of design 'LowNoiseAmp' is damaged, its results cannot be read (.*LowNoiseAmp.sol: " err.txt
check "damaged solution file: not 'no results'" bash -c '! grep -q "has no results" err.txt'

"$host" report s.tvproj LowNoiseAmp > out.txt 2> err.txt
check "no setup given: usage" test $? -eq 2
"$host" report s.tvproj LowNoiseAmp LinearFrequency --domain x > out.txt 2> err.txt
check "bad domain: usage" test $? -eq 2
finish
