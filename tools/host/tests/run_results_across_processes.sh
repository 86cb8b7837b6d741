#!/usr/bin/env bash
# A project's results across processes: a reading command is refused while another process
# runs an analysis of the project (which then ends well, its result saved), and readers share
# the project; after a run killed before its save, the saved result is what a report shows,
# whatever the run left in the temp folder (a result file, one cut short), and the next save
# removes the solution file's working copies of the killed process; a result that could not
# be put in the results folder is never told as saved: the command names the file and the
# cause, fails, and the earlier result stays.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

old=$'  1e+10\t0.330275-1.10092j'
new=$'  1e+10\t0.743119-2.47706j'
report() { "$host" report lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > "$1" 2> "$1.err"; }
# Waits (ten seconds at most) until the file is there.
await() { local i; for i in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }

cp "$samples/sample.tvproj" lna.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "solved" test $? -eq 0
results=lna.results/LowNoiseAmp
sdf="$results/$(sed -n 's|^result file: LowNoiseAmp/||p' out.txt)"
check "its result file" test -f "$sdf"
leaf="$(basename "$sdf")"
netlist="$results/temp/${leaf%.sdf}"
cp "$sdf" old.sdf

# A second gain; the engine waits after writing the netlist until the reader has been tried.
sed 's/s 2 1 pole 4 3e9/s 2 1 pole 9 3e9/' "$samples/low-noise-amp.job" > new.job
sed 's/^progress 0.5/wait 3000\nprogress 0.5/' new.job > slow.job
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script slow.job > run.txt 2> run.err &
running=$!
check "the run has started" await "$netlist"
report reader.txt
check "a report while it runs: refused" test $? -eq 1
check "a report while it runs: why" grep -q "^tarvic-host: project lna.tvproj is in use by another process ($running); try again" reader.txt.err
"$host" netlist lna.tvproj LowNoiseAmp > reader.txt 2> reader.err
check "a netlist while it runs: refused" test $? -eq 1
check "a netlist while it runs: why" grep -q "is in use by another process ($running)" reader.err
check "a netlist while it runs: the run's netlist stays" test -f "$netlist"
wait "$running"
check "the run ends well" test $? -eq 0
check "the run: saved" grep -qx "project saved: lna.tvproj" run.txt
# Readers share the project.
report out.txt & first=$!
report second.txt
check "two reports at once: the second" grep -qxF "$new" second.txt
wait "$first"
check "two reports at once: the first" grep -qxF "$new" out.txt
# Readers started together: one takes the lock alone and writes who it is a moment later;
# the other waits for it to share, whichever moment it comes in.
together=0
for i in $(seq 20); do
  report pair-a.txt & first=$!
  report pair-b.txt && wait "$first" && grep -qxF "$new" pair-a.txt && grep -qxF "$new" pair-b.txt &&
    together=$((together + 1))
  wait
done
check "twenty pairs of reports at once: every one reports" test "$together" -eq 20

# A run killed after its job and before its save: what it put in the temp folder is never
# reported, and its working copy goes at the next save.
sed 's/^done 0/wait 5000\ndone 0/' "$samples/low-noise-amp.job" > stuck.job
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script stuck.job > run.txt 2> run.err &
killed=$!
check "the run to kill has started" await "$netlist"
engine="$(cat /proc/"$killed"/task/*/children 2> /dev/null)"
kill -KILL "$killed" $engine
wait "$killed" 2> /dev/null
cp old.sdf "$netlist.sdf"
working="$results/.LowNoiseAmp.sol.working.$killed.0.0123abcd.tmp"
echo "cut short" > "$working"
report out.txt
check "after the kill: the saved result" grep -qxF "$new" out.txt
check "after the kill: the temp folder emptied" test ! -e "$netlist.sdf"
mkdir -p "$(dirname "$netlist")"
head -c 2000 old.sdf > "$netlist.sdf"
report out.txt
check "a result cut short in the temp folder: the saved one" grep -qxF "$new" out.txt
check "the report: nothing on stderr" test ! -s out.txt.err

# The results folder refuses the new result file: nothing is saved, the earlier result stays
# and is what the report shows.
mv "$sdf" kept.sdf
mkdir -p "$sdf/in the way"
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "not placed: the command fails" test $? -eq 1
check "not placed: the run succeeded" grep -qx "run 1 succeeded" out.txt
check "not placed: never told as saved" bash -c '! grep -q "project saved" out.txt'
check "not placed: the save's message shown with the file and cause" \
    grep -q "^error: The result files of design 'LowNoiseAmp' could not be copied .*$leaf': Is a directory" out.txt
check "not placed: the failure names the file and cause" \
    grep -q "^tarvic-host: the result files of design 'LowNoiseAmp' could not be put in its results folder: .*$leaf': Is a directory; nothing of the project was saved.*; the results of runs not saved yet are lost when this command ends" err.txt
check "not placed: nothing advised that the ended command cannot do" bash -c '! grep -qi "save the project again" out.txt err.txt'
check "not placed: no errors 'shown above'" bash -c '! grep -q "shown above" err.txt'
check "the killed run's working copy is gone" test ! -e "$working"
rm -r "$sdf"
mv kept.sdf "$sdf"
report out.txt
check "not placed: the earlier result reported" grep -qxF "$new" out.txt
finish
