#!/usr/bin/env bash
# One setup analysed as a new user does it: the sample project (a copy: two processes opening
# the same project share its temp folder) and a job script for the stand-in engine. The
# progress stays on one terminal line, the engine's messages are shown, and a run that
# succeeded leaves its solution in the saved project: reopened, the project lists the solution
# with its solved variation and result file. A run that fails leaves the project as it was
# and ends with a failure status.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/mixer.tvproj" m.tvproj
# The mixer's setup LOdrive is a harmonic-balance one: its run writes a harmonic-balance
# analysis beside the sample's linear network one, or its results are refused.
sed 's/^end$/  analysis HB\n  tone 2.4e9 5\n  voltage rf harmonic 1 complex constant 0.5 0\nend/' \
    "$samples/linear-network.job" > mixer.job
"$host" analyze m.tvproj Mixer LOdrive --engine-script "$PWD/mixer.job" > out.txt 2> err.txt
check "analysed" test $? -eq 0
check "the setup named" grep -qx "Analyze setup 'LOdrive' of Mixer" out.txt
check "the engine's message shown" grep -qx "info: Linear network analysis: LNA1" out.txt
check "the run completed" grep -qx "info: Run 1: simulation of setup 1 of 'Mixer' completed." out.txt
check "the run succeeded" grep -qx "run 1 succeeded" out.txt
check "the solution shown" grep -Eqx "    variation '.*' with its result file" out.txt
check "the project saved" grep -qx "project saved: m.tvproj" out.txt
check "the result file in place" grep -Eqx "result file: Mixer/(temp/)?DV[0-9]+_S[0-9]+_V[0-9]+\.cir\.sdf" out.txt
# The progress, written to a file: whole lines, the run's name first and its end last.
check "progress without carriage returns" test "$(tr -cd '\r' < err.txt | wc -c)" -eq 0
check "progress reaches the end" grep -q "100% Done" err.txt
check "progress opens with the run" bash -c "head -1 err.txt | grep -qx \"Simulating setup 1 of 'Mixer'\""
check "progress ends with the run" bash -c "tail -1 err.txt | grep -qx \"Simulating setup 1 of 'Mixer': ended\""

# Reopened, the project has the solution and its result file.
"$host" analyze m.tvproj Mixer solutions > listed.txt 2> err.txt
check "reopened" test $? -eq 0
check "the setup's solution" grep -Eq "^setup LOdrive: 1 solution\(s\)$" listed.txt
check "its solved variation" grep -Eq "^  solution .*: 1 solved variation\(s\)$" listed.txt
check "with its result file" grep -Eqx "    variation '.*' with its result file" listed.txt
file=$(sed -n 's/^result file: //p' listed.txt | head -1)
check "the result file listed" test -n "$file"
check "the result file there" test -s "m.results/$file"
check "the solution file saved" test -s m.results/Mixer.sol

# A run without a script fails: the failure is shown, nothing is saved, the status says so.
cp "$samples/mixer.tvproj" f.tvproj
cp f.tvproj before.tvproj
"$host" analyze f.tvproj Mixer LOdrive > out.txt 2> err.txt
check "failed run: failure status" test $? -eq 1
check "failed run: the engine says why" grep -q "^error: .*The stand-in simulator engine does not simulate" out.txt
check "failed run: shown as failed" grep -qx "run 1 failed" out.txt
check "failed run: told" grep -q "did not succeed; the project was not saved" err.txt
check "failed run: project untouched" cmp -s f.tvproj before.tvproj
check "failed run: no solution file" test ! -e f.results/Mixer.sol

# Results that cannot be registered in the solution file (its working copy cannot be
# written): the error is shown and the command fails, though the run succeeded.
cp "$samples/mixer.tvproj" r.tvproj
mkdir -p r.results/Mixer/Mixer.sol.working
"$host" analyze r.tvproj Mixer LOdrive --engine-script "$PWD/mixer.job" > out.txt 2> err.txt
check "unregistered: failure status" test $? -eq 1
check "unregistered: told" grep -q "^error: The results of 'LOdrive' could not be registered" out.txt
check "unregistered: the run itself succeeded" grep -qx "run 1 succeeded" out.txt
check "unregistered: the command says so" grep -q "the analysis of setup 'LOdrive' reported errors" err.txt

# A solution file that cannot be written: the project file is not replaced either (the two
# are saved as one).
cp "$samples/mixer.tvproj" s.tvproj
cp s.tvproj s-before.tvproj
mkdir -p s.results/Mixer.sol
"$host" analyze s.tvproj Mixer LOdrive --engine-script "$PWD/mixer.job" > out.txt 2> err.txt
check "solutions not saved: failure status" test $? -eq 1
check "solutions not saved: the project file as it was" cmp -s s.tvproj s-before.tvproj
check "solutions not saved: said so" grep -qx "the project was not saved: s.tvproj is as it was" out.txt
check "solutions not saved: why" grep -q "solutions of design 'Mixer' not saved: .*Mixer.sol" err.txt

"$host" analyze m.tvproj Mixer Missing > out.txt 2> err.txt
check "unknown setup refused" test $? -eq 1
check "unknown setup named" grep -q "no setup named 'Missing' in design 'Mixer'" err.txt
finish
