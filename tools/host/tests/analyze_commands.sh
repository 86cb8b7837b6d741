#!/usr/bin/env bash
# "Analyze" through the design instance's command target: a design without setups asks for
# one (Cancel runs nothing, OK opens no run either), a design with a setup announces the
# instance and runs its setups on the stand-in engine: without a job script the engine says
# that it does not simulate and the run fails, with a script the run's result file is put
# in place in the design's temp folder; the design's commands are listed with their states.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

printf 'new-design Amp\nadd-temperature Amp Ambient 25cel\nsave\n' > build.txt
"$host" design p.tvproj build.txt > /dev/null 2>&1
check "project made" test -s p.tvproj

"$host" analyze p.tvproj Amp > out.txt 2> err.txt
check "no setup: runs" test $? -eq 0
check "no setup: asks" holds out.txt $'message box (OK/Cancel): You must set up an analysis first.\n\nClick OK to create a new solution setup.\n  answered Cancel\n'
check "no setup: announced all the same" grep -qx "announced before the run: Amp" out.txt
check "no setup: nothing run" grep -qx "no run was started" out.txt

"$host" analyze p.tvproj Amp --answer ok > out.txt 2> err.txt
check "no setup, OK: answered" grep -q "answered OK" out.txt
check "no setup, OK: the wizard opens" grep -Eq '^dialog 3010 ".*" opened, ended with Cancel$' out.txt
check "no setup, OK: no run" bash -c '! grep -q "did not run" out.txt'

# A copy of the sample: a run writes into the project's results folder.
cp "$samples/mixer.tvproj" m.tvproj
"$host" analyze m.tvproj Mixer > out.txt 2> err.txt
check "setup: the failed run fails the command" test $? -eq 1
check "setup: announced first" holds out.txt $'Analyze Mixer\nannounced before the run: Mixer\n'
check "setup: the engine says why" grep -q "^error: .*The stand-in simulator engine does not simulate" out.txt
check "setup: the run failed" grep -qx "error: Run 1: simulation of setup 1 of 'Mixer' failed." out.txt
check "setup: no result file" bash -c '! grep -q "^result file" out.txt'
check "setup: no box" bash -c '! grep -q "message box" out.txt'

# With a job script the engine writes its results, which the run puts in place.
# The mixer's setup LOdrive is a harmonic-balance one: its run writes a harmonic-balance
# analysis beside the sample's linear network one, or its results are refused.
sed 's/^end$/  analysis HB\n  tone 2.4e9 5\n  voltage rf harmonic 1 complex constant 0.5 0\nend/' \
    "$samples/linear-network.job" > mixer.job
"$host" --engine-script "$PWD/mixer.job" analyze m.tvproj Mixer > out.txt 2> err.txt
check "script: runs" test $? -eq 0
check "script: the engine's message shown" grep -qx "info: Linear network analysis: LNA1" out.txt
check "script: the run completed" grep -qx "info: Run 1: simulation of setup 1 of 'Mixer' completed." out.txt
check "script: the result file in place" grep -Eqx "result file: Mixer/temp/DV[0-9]+_S[0-9]+_V[0-9]+\.cir\.sdf" out.txt
check "script: no error" bash -c '! grep -q "^error" out.txt'

"$host" analyze m.tvproj Mixer commands > out.txt 2> err.txt
check "commands: listed" test $? -eq 0
check "commands: Analyze enabled" grep -Eq '^  38454 Analy&ze +enabled$' out.txt
check "commands: N-port not registered" grep -Eq '^  55543 Add P&ellow NPort Design +disabled$' out.txt
check "commands: no reports to delete" grep -Eq '^  38457 D&elete All Reports +disabled$' out.txt
check "commands: bias update needs the display" grep -Eq '^  55511 &Update +disabled$' out.txt

# One setup and its netlist through the setup's tree item: a setup read from the project has
# its host-side setup again, so its run is handed on (and ends with the engine error) and its
# netlist is shown.
"$host" analyze m.tvproj Mixer setup LOdrive > out.txt 2> err.txt
check "setup item: found, its failed run fails the command" test $? -eq 1
check "setup item: run handed on" grep -q "^error: Run 1: simulation of setup [0-9]* of 'Mixer' failed." out.txt
"$host" analyze m.tvproj Mixer netlist lodrive > out.txt 2> err.txt
check "setup netlist: found ignoring case" test $? -eq 0
check "setup netlist: shown" grep -qx "netlist shown:" out.txt
check "setup netlist: the setup's statement" grep -qx ".HB MAXK=5 " out.txt
"$host" analyze m.tvproj Mixer setup Missing > out.txt 2> err.txt
check "missing setup refused" test $? -eq 1
check "missing setup named" grep -q "no tree item shows setup 'Missing'" err.txt

"$host" analyze m.tvproj Nothing > out.txt 2> err.txt
check "unknown design refused" test $? -eq 1
check "unknown design named" grep -q "no design named 'Nothing'" err.txt
"$host" analyze m.tvproj Mixer --answer maybe > out.txt 2> err.txt
check "bad answer refused" test $? -eq 2
finish
