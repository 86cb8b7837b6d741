#!/usr/bin/env bash
# A project lock that cannot be taken is never taken as held. Every command of `tarvic-host
# help` that works on a project's designs (one with no row here fails the test) is refused,
# naming the lock file and the cause, when a folder or a link to nowhere stands in the lock
# file's place: the results folder, and what the temp folder holds, stay as they were (a
# command holding the project alone would empty the temp folder). As root, another user
# who may read the project takes its lock through a descriptor to read: while a run works
# on the project, that user's commands are refused as in use, and the run ends well.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir
# Waits (ten seconds at most) until the file is there.
await() { local i; for i in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }

cp "$samples/sample.tvproj" lna.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "solved" test $? -eq 0
temp=lna.results/LowNoiseAmp/temp
leaf="$(sed -n 's|^result file: LowNoiseAmp/||p' out.txt)"
netlist="$temp/${leaf%.sdf}"
mkdir -p "$temp"
echo "left by a run" > "$temp/left.txt"
listing() { (cd lna.results && find . -exec stat -c '%n %s %Y' {} + | sort); }
listing > before.txt
printf 'save\n' > save.txt

# The commands: the arguments of one that works on the project's designs, "-" for the others.
rows=$'analyze\tlna.tvproj LowNoiseAmp LinearFrequency --engine-script '"$samples/low-noise-amp.job"$'
report\tlna.tvproj LowNoiseAmp LinearFrequency S(Port2,Port1)
netlist\tlna.tvproj LowNoiseAmp
design\tlna.tvproj save.txt
open\t-
save\t-
result\t-
engine\t-
network\t-
enmf\t-
nmf\t-
load\t-
factory\t-
options\t-
register\t-
unregister\t-
exports\t-
reload\t-
help\t-'
"$host" help > help.txt 2>&1
commands=$(sed -n '/^commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p' help.txt)
check "commands listed" test -n "$commands"
for c in $commands; do
  check "the command $c has a row" grep -q "^$c"$'\t' <<< "$rows"
done

for kind in folder link; do
  rm -rf lna.tvproj.lock
  if [ "$kind" = folder ]; then
    mkdir lna.tvproj.lock
    cause="Is a directory"
  else
    ln -s nowhere/lna.lock lna.tvproj.lock
    cause="a symbolic link stands in its place"
  fi
  while IFS=$'\t' read -r command args; do
    [ "$args" = "-" ] && continue
    # shellcheck disable=SC2086
    "$host" "$command" $args > out.txt 2> err.txt
    check "$kind, $command: refused" test $? -eq 1
    check "$kind, $command: the lock file and the cause" \
      grep -q "^tarvic-host: cannot lock project lna.tvproj: .*/lna.tvproj.lock: $cause" err.txt
    check "$kind, $command: the temp folder as it was" test -f "$temp/left.txt"
    check "$kind, $command: the results folder as it was" cmp -s before.txt <(listing)
  done <<< "$rows"
done
rm -rf lna.tvproj.lock

# Another user, while a run works on the project in a folder shared by all (files made under
# umask 000, so the lock file is not theirs to write).
other() { setpriv --reuid=4242 --regid=4242 --clear-groups "$@"; }
not_theirs_to_write() { ! other test -w "$1"; }
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
  chmod -R a+rwX "$dir"
  if other test -r lna.tvproj; then
    sed 's/^progress 0.5/wait 15000\nprogress 0.5/' "$samples/low-noise-amp.job" > slow.job
    (umask 000; exec "$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script slow.job) > run.txt 2> run.err &
    running=$!
    check "another user: the run has started" await "$netlist"
    check "another user: the lock file is not theirs to write" not_theirs_to_write lna.tvproj.lock
    other "$host" report lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
    check "another user, report: refused" test $? -eq 1
    check "another user, report: in use" grep -q "is in use by another process ($running)" err.txt
    other "$host" netlist lna.tvproj LowNoiseAmp > out.txt 2> err.txt
    check "another user, netlist: refused" test $? -eq 1
    check "another user, netlist: in use" grep -q "is in use by another process ($running)" err.txt
    other "$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
    check "another user, analyze: refused" test $? -eq 1
    check "another user, analyze: in use" grep -q "is in use by another process ($running)" err.txt
    wait "$running"
    check "another user: the run ends well" test $? -eq 0
    check "another user: the run saved" grep -qx "project saved: lna.tvproj" run.txt
  fi
fi

# With the lock taken alone, a command empties the temp folder: what the checks above kept.
mkdir -p "$temp"
echo "left by a run" > "$temp/left.txt"
"$host" report lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
check "the lock taken: the report" test $? -eq 0
check "the lock taken: the temp folder emptied" test ! -e "$temp/left.txt"
finish
