#!/usr/bin/env bash
# Analyses that neither wait without end nor trample each other. An engine that stays alive
# but stops answering fails its run with a message within the host's silence limit, and its
# process is ended. A second analysis (or design script) of a project while the first runs
# is refused: the first goes on in its temp folder and saves its own solution.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# An engine that starts the job and then answers no call.
cp "$samples/mixer.tvproj" m.tvproj
cp m.tvproj before.tvproj
printf 'progress 0.2 "started"\nfreeze\n' > freeze.job
start=$(date +%s)
timeout 120 "$host" --engine-silence 1 analyze m.tvproj Mixer LOdrive --engine-script "$PWD/freeze.job" > out.txt 2> err.txt
check "unanswered: failure status" test $? -eq 1
check "unanswered: ends within the bound" test $(( $(date +%s) - start )) -lt 60
check "unanswered: told" grep -q "^error: Run 1: the simulator engine did not answer a call within [0-9]* s; the run failed" out.txt
check "unanswered: failed" grep -qx "run 1 failed" out.txt
check "unanswered: project untouched" cmp -s m.tvproj before.tvproj
engines=$(grep -l "$PWD/freeze.job" /proc/[0-9]*/environ 2> /dev/null | wc -l)
check "unanswered: engine ended" test "$engines" -eq 0
check "a bad silence refused" test "$("$host" --engine-silence 0 load > /dev/null 2>&1; echo $?)" -eq 2

# Two analyses of one project: the second is refused while the first runs.
cp "$samples/mixer.tvproj" c.tvproj
# The mixer's setup LOdrive is a harmonic-balance one: its run writes a harmonic-balance
# analysis beside the sample's linear network one, or its results are refused.
sed 's/^end$/  analysis HB\n  tone 2.4e9 5\n  voltage rf harmonic 1 complex constant 0.5 0\nend/' \
    "$samples/linear-network.job" > mixer.job
{ echo "wait 15000"; cat "$PWD/mixer.job"; } > slow.job
"$host" analyze c.tvproj Mixer LOdrive --engine-script "$PWD/slow.job" > first.txt 2>&1 &
first=$!
for _ in $(seq 300); do test -e c.tvproj.lock && break; sleep 0.1; done
check "the first holds the lock" test -e c.tvproj.lock
"$host" analyze c.tvproj Mixer LOdrive --engine-script "$PWD/mixer.job" > second.txt 2> err.txt
check "second: refused" test $? -eq 1
check "second: told why" grep -q "project c.tvproj is in use by another process ($first); try again when it has finished" err.txt
check "second: nothing run" test ! -s second.txt
ln -s c.tvproj link.tvproj
printf 'new-design Other\nsave\n' > add.txt
"$host" design link.tvproj add.txt > /dev/null 2> err.txt
check "a design script through a link: refused" test $? -eq 1
check "a design script: told why" grep -q "is in use by another process" err.txt
wait "$first"
check "first: succeeded" test $? -eq 0
check "first: saved" grep -qx "project saved: c.tvproj" first.txt
check "first: its result file" grep -Eq "^result file: Mixer/" first.txt
check "first: no design added" bash -c '! grep -q "name=.Other." c.tvproj'
check "the lock is gone" test ! -e c.tvproj.lock
"$host" design link.tvproj add.txt > /dev/null 2> err.txt
check "afterwards a design script runs" test $? -eq 0
check "afterwards: the design added" grep -q "name='Other'" c.tvproj
finish
