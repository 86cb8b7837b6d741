#!/usr/bin/env bash
# Output variables whose expression is a long chain of one operator, on the sample's solved
# linear network setup: a chain at the height the expression reader allows is read and has
# its value; a chain of 300,000 terms is kept as text but its value is refused (516) as too
# long or too deep, without bringing the host down; saved and reopened, both are there and
# give the same answers.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/sample.tvproj" lna.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > run.txt 2> run-err.txt
check "analysed" test $? -eq 0

# mag(S(2,1)) and 998 more terms: 999 sums over a magnitude over a quantity, 1000 levels.
near="mag(S(2,1))$(printf '+1%.0s' $(seq 998))"
long="mag(S(2,1))$(python3 -c 'print("+1" * 299999, end="")')"
check "the long chain is 300,000 terms" test "${#long}" -eq $((11 + 2 * 299999))
printf '%s' "$long" > long.txt
saved() { python3 -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' long.txt lna.tvproj; }

cat > edit.txt <<S
automation LowNoiseAmp AddOutputVariable near $near
automation LowNoiseAmp GetOutputVariableValue near LinearFrequency Sweep F=3GHz
automation LowNoiseAmp AddOutputVariable long $long
refused automation LowNoiseAmp GetOutputVariableValue long LinearFrequency Sweep F=3GHz
automation LowNoiseAmp EditOutputVariable near ${near}+1 near
refused automation LowNoiseAmp GetOutputVariableValue near LinearFrequency Sweep F=3GHz
automation LowNoiseAmp EditOutputVariable near $near near
automation LowNoiseAmp GetContextVariables
save
S
# How the reading grows with the text is the expression reader's own test; this one only ends.
"$host" design lna.tvproj edit.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the chain at the bound has its value" holds out.txt $'GetOutputVariableValue: code 0\n  1000.83\n'
check "the long chain is kept" grep -qx "AddOutputVariable: code 0" out.txt
refused="GetOutputVariableValue: code 516, The expression of output variable long does not read: the expression is too long or too deep at position [0-9]*"
check "the long chain's value is refused" grep -qx "$refused" out.txt
check "a term past the bound is refused" grep -qx \
  "GetOutputVariableValue: code 516, The expression of output variable near does not read: the expression is too long or too deep at position 2010" out.txt
check "both kept" holds out.txt $'GetContextVariables: code 0\n  [2]\n    \'near\'\n    \'long\'\n'
check "the text saved whole" saved

cat > reopen.txt <<S
automation LowNoiseAmp GetContextVariables
refused automation LowNoiseAmp GetOutputVariableValue long LinearFrequency Sweep F=3GHz
automation LowNoiseAmp GetOutputVariableValue near LinearFrequency Sweep F=3GHz
automation LowNoiseAmp DeleteOutputVariable long
save
S
"$host" design lna.tvproj reopen.txt > again.txt 2> again-err.txt
check "reopened" test $? -eq 0
check "both saved" holds again.txt $'GetContextVariables: code 0\n  [2]\n    \'near\'\n    \'long\'\n'
check "the long chain's value refused again" grep -qx "$refused" again.txt
check "the chain at the bound read again" holds again.txt $'GetOutputVariableValue: code 0\n  1000.83\n'
check "the long chain deleted" grep -qx "DeleteOutputVariable: code 0" again.txt
check "and gone from the file" test "$(saved; echo $?)" -eq 1
finish
