#!/usr/bin/env bash
# Commands that only read a project (report, netlist, a list of netlists) work on a results
# folder they cannot write: they read it as it stands, print their whole output and succeed,
# leaving the folder as it was. Where they cannot work (a solution file they may not read),
# they refuse before they print anything, with the cause. A project without its results
# folder gets none made by them. The folder is made read-only for another user (as root), by
# its permissions (as another user), and by a read-only mount where one can be made.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/sample.tvproj" lna.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "solved" test $? -eq 0
"$host" netlist lna.tvproj LowNoiseAmp > expected.net 2> /dev/null
check "the netlist" test -s expected.net
mkdir lists
printf 'lists/a.net lists/a.err lna.tvproj LowNoiseAmp\nlists/b.net lists/b.err lna.tvproj LowNoiseAmp LinearFrequency\n' \
  > lists/list.txt
listing() { (cd lna.results && find . -exec stat -c '%n %s %Y %a' {} + | sort); }

# The read commands, run by "$@" (a prefix that runs them where the folder is read-only).
read_commands() { # what, prefix...
  local what="$1"; shift
  listing > before.txt
  "$@" "$host" report lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
  check "$what, report: succeeds" test $? -eq 0
  check "$what, report: its points" grep -qx "curve S(Port2,Port1) (91 points)" out.txt
  check "$what, report: nothing told" test ! -s err.txt
  "$@" "$host" netlist lna.tvproj LowNoiseAmp > out.txt 2> err.txt
  check "$what, netlist: succeeds" test $? -eq 0
  check "$what, netlist: the design's" cmp -s out.txt expected.net
  "$@" "$host" netlist lna.tvproj LowNoiseAmp LinearFrequency > out.txt 2> err.txt
  check "$what, setup netlist: succeeds" test $? -eq 0
  check "$what, setup netlist: its analysis" grep -q "^\.end" out.txt
  rm -f lists/*.net lists/*.err
  "$@" "$host" netlist --each lists/list.txt > out.txt 2> err.txt
  check "$what, netlist list: succeeds" test $? -eq 0
  check "$what, netlist list: the design's" cmp -s lists/a.net expected.net
  check "$what, netlist list: the setup's" grep -q "^\.end" lists/b.net
  check "$what: the results folder as it was" cmp -s before.txt <(listing)
}

if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
  # Another user, who may read everything and write beside the project (its lock), not in
  # its results folder.
  other() { setpriv --reuid=4242 --regid=4242 --clear-groups "$@"; }
  chmod 777 "$dir" lists
  chmod -R a+rX,go-w lna.results
  chmod a+r lna.tvproj lists/list.txt expected.net
  if other test -r lna.tvproj && ! other test -w lna.results/LowNoiseAmp; then
    read_commands "another user" other
    # A solution file that user may not read: the report refuses before it prints.
    chmod 600 lna.results/LowNoiseAmp.sol
    other "$host" report lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
    check "unreadable solution file: refused" test $? -eq 1
    check "unreadable solution file: nothing printed" test ! -s out.txt
    check "unreadable solution file: the cause" grep -q "LowNoiseAmp.sol: Permission denied" err.txt
    chmod 644 lna.results/LowNoiseAmp.sol
  else
    echo "note: no other user here to try a folder that is not theirs to write"
  fi
  chmod -R u+w lna.results
  chmod 700 "$dir"
else
  chmod -R a-w lna.results
  read_commands "no write permission"
  chmod -R u+w lna.results
fi

# A read-only mount of the results folder (in a private mount namespace).
if unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"' x lna.results 2> /dev/null; then
  read_commands "read-only mount" unshare -m sh -c 'mount --bind lna.results lna.results &&
    mount -o remount,bind,ro lna.results && exec "$@"' x
fi

# A project without its results folder: none is made by the read commands.
mkdir bare
cp lna.tvproj bare/
"$host" netlist bare/lna.tvproj LowNoiseAmp > out.txt 2> err.txt
check "no results folder, netlist: succeeds" test $? -eq 0
"$host" report bare/lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
check "no results folder, report: refused" test $? -eq 1
check "no results folder, report: nothing printed" test ! -s out.txt
check "no results folder, report: no results" grep -q "has no results" err.txt
check "no results folder: none made" test ! -e bare/lna.results
finish
