#!/usr/bin/env bash
# A save that removes a solved setup keeps its results in the solution file until the project
# file that no longer names it is in place. A save whose project file cannot be put in place
# after the solution file was fails, saying what state the project is in, and the project
# still reports the setup's points, also after one more save; so does a project whose
# solution file of such a save lies beside its earlier project file (a save stopped between
# the two), and a save stopped by kill -9 at any moment: the setup is gone or reports its
# points, and the other setup reports its own. A removal saved in full drops the setup; its
# blocks go from the solution file at the next save.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# Whether the setup of the project reports its 91 points.
solved() { # project setup
  "$host" report "$1" LowNoiseAmp "$2" 'S(Port2,Port1)' > report.txt 2> report.err &&
    grep -qx "curve S(Port2,Port1) (91 points)" report.txt
}
# Whether the project has no setup of that name (reports refuse it so).
gone() { # project setup
  ! "$host" report "$1" LowNoiseAmp "$2" 'S(Port2,Port1)' > report.txt 2> report.err &&
    grep -q "no setup named '$2'" report.err
}
# Either of the two, from one report.
solved_or_gone() { # project setup
  if "$host" report "$1" LowNoiseAmp "$2" 'S(Port2,Port1)' > report.txt 2> report.err; then
    grep -qx "curve S(Port2,Port1) (91 points)" report.txt
  else
    grep -q "no setup named '$2'" report.err
  fi
}
# The variation blocks of the solution file, one packed key a line.
keys() { grep -o "^[[:space:]]*{ '[^']*'" "$1" | sed "s/^[[:space:]]*{ //"; }
fresh() { # a copy of the solved project in folder $1
  rm -rf "$1"
  mkdir "$1"
  cp solved/lna.tvproj "$1/"
  cp -r solved/lna.results "$1/"
}

# The sample with a second setup LF0, a copy of its setup, both solved.
mkdir solved
awk '/^\t\t\t\{ .SimSetup.$/ { copy = 1; block = "" }
     copy { block = block $0 "\n" }
     { print }
     /^\t\t\t\} .SimSetup.$/ && copy { copy = 0; b = block; sub(/Name=.LinearFrequency./, "Name='"'"'LF0'"'"'", b); printf "%s", b }' \
  "$samples/sample.tvproj" > solved/lna.tvproj
for s in LinearFrequency LF0; do
  "$host" analyze solved/lna.tvproj LowNoiseAmp "$s" --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
  check "$s solved" test $? -eq 0
done
check "both report their points" solved solved/lna.tvproj LF0
check "both report their points" solved solved/lna.tvproj LinearFrequency
printf 'setup-remove LowNoiseAmp LF0\nsave\n' > remove.txt
printf 'save\n' > save.txt

# The removal saved in full: LF0 is gone, its blocks kept until the next save drops them.
fresh full
"$host" design full/lna.tvproj remove.txt > out.txt 2> err.txt
check "removed: saved" test $? -eq 0
check "removed: LF0 gone" gone full/lna.tvproj LF0
check "removed: the other setup solved" solved full/lna.tvproj LinearFrequency
keys full/lna.results/LowNoiseAmp.sol > kept.txt
keys solved/lna.results/LowNoiseAmp.sol > before.txt
check "removed: the solution file keeps the removed setup's blocks" cmp -s kept.txt before.txt
"$host" design full/lna.tvproj save.txt > out.txt 2> err.txt
check "removed, saved again" test $? -eq 0
keys full/lna.results/LowNoiseAmp.sol > after.txt
check "removed, saved again: the removed setup's blocks dropped" test "$(wc -l < after.txt)" -lt "$(wc -l < before.txt)"
check "removed, saved again: LF0 gone" gone full/lna.tvproj LF0
check "removed, saved again: the other setup solved" solved full/lna.tvproj LinearFrequency

# The solution file of the full removal beside the project file before it: a save stopped
# between the two.
fresh between
fresh kept
"$host" design kept/lna.tvproj remove.txt > /dev/null 2>&1
check "stopped between: the removal saved" test $? -eq 0
cp kept/lna.results/LowNoiseAmp.sol between/lna.results/LowNoiseAmp.sol
check "stopped between: LF0 solved" solved between/lna.tvproj LF0
check "stopped between: the other setup solved" solved between/lna.tvproj LinearFrequency
"$host" design between/lna.tvproj save.txt > out.txt 2> err.txt
check "stopped between, saved again" test $? -eq 0
check "stopped between, saved again: LF0 solved" solved between/lna.tvproj LF0
check "stopped between, saved again: the other setup solved" solved between/lna.tvproj LinearFrequency

# A project file that cannot be replaced (immutable), where the file system lets root make it so.
touch probe
if chattr +i probe 2> /dev/null; then
  chattr -i probe
  fresh fixed
  cp fixed/lna.tvproj fixed.before
  chattr +i fixed/lna.tvproj
  "$host" design fixed/lna.tvproj remove.txt > out.txt 2> err.txt
  rc=$?
  chattr -i fixed/lna.tvproj
  check "not placed: fails" test $rc -eq 1
  check "not placed: the cause and the state" \
    grep -q "cannot save project .*: Operation not permitted; the project file is as it was.* the project opens as it was last saved" err.txt
  check "not placed: the project file as it was" cmp -s fixed/lna.tvproj fixed.before
  check "not placed: LF0 solved" solved fixed/lna.tvproj LF0
  check "not placed: the other setup solved" solved fixed/lna.tvproj LinearFrequency
  "$host" design fixed/lna.tvproj save.txt > out.txt 2> err.txt
  check "not placed, saved again" test $? -eq 0
  check "not placed, saved again: LF0 solved" solved fixed/lna.tvproj LF0
  check "not placed, saved again: the other setup solved" solved fixed/lna.tvproj LinearFrequency
else
  echo "note: no immutable files here; the save that cannot place its project file is not tried"
fi

# kill -9 during the removal's save: as the solution file is written aside, as it is put in
# place (its file replaced), and at moments spread over the whole command.
# Starts the removal and kills it at the moment told; prints whether that moment was met.
stop_at() { # folder, moment (aside, placed, or a delay in ms)
  python3 - "$host" "$1" "$2" << 'PY'
import os, signal, subprocess, sys, time
host, folder, moment = sys.argv[1:4]
sol = os.path.join(folder, 'lna.results', 'LowNoiseAmp.sol')
before = os.stat(sol).st_ino
proc = subprocess.Popen([host, 'design', os.path.join(folder, 'lna.tvproj'), 'remove.txt'],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
met = False
limit = time.time() + 60
if moment in ('aside', 'placed'):
    results = os.path.dirname(sol)
    while proc.poll() is None and time.time() < limit:
        try:
            if moment == 'aside':
                met = any(n.startswith('.LowNoiseAmp.sol.') and n.endswith('.tmp') for n in os.listdir(results))
            else:
                met = os.stat(sol).st_ino != before
        except OSError:
            pass
        if met:
            break
else:
    time.sleep(int(moment) / 1000.0)
    met = proc.poll() is None
try:
    proc.send_signal(signal.SIGKILL)
except ProcessLookupError:
    pass
proc.wait()
print('met' if met else 'missed')
PY
}
start=$(date +%s%N)
fresh timed
"$host" design timed/lna.tvproj remove.txt > /dev/null 2>&1
span=$(( ($(date +%s%N) - start) / 1000000 ))
moments="aside placed aside placed aside placed aside placed placed placed"
for k in 1 2 3 4 5 6; do moments="$moments $(( span * k / 7 ))"; done
met=0
try=0
for moment in $moments; do
  try=$((try + 1))
  fresh stopped
  [ "$(stop_at stopped "$moment")" = met ] && met=$((met + 1))
  state=ok
  solved_or_gone stopped/lna.tvproj LF0 || state="LF0 neither solved nor gone"
  solved stopped/lna.tvproj LinearFrequency || state="$state; the other setup not solved"
  "$host" design stopped/lna.tvproj save.txt > /dev/null 2>&1 || state="$state; not saved again"
  solved_or_gone stopped/lna.tvproj LF0 || state="$state; after a save LF0 neither solved nor gone"
  solved stopped/lna.tvproj LinearFrequency || state="$state; after a save the other setup not solved"
  check "killed at $moment (try $try): $state" test "$state" = ok
done
echo "kill -9: $met of $try tries stopped the command at the moment aimed at"
finish
