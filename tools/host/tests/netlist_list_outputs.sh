#!/usr/bin/env bash
# The output and error files of `netlist --each` never write over what the list's jobs read.
# A line whose OUT or ERR is a project file (its own, another line's, one the list does not
# run, named through `..`, a link or a hard link), a project's lock file, a file in a project's
# results folder, the list itself, or whose OUT and ERR are one file, is refused naming the
# line and the clash, and nothing is written for it; the list fails, every project file stays
# byte for byte as it was, and the other lines run as before. A job refused because its
# project is in use, or because its design is not there, leaves an existing OUT as it was.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir
# Waits (ten seconds at most) until the file is there.
await() { local i; for i in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }

mkdir q r
cp "$samples/sample.tvproj" q/lna.tvproj
cp "$samples/sample.tvproj" r/two.tvproj
cp "$samples/sample.tvproj" other.tvproj
printf 'save\n' > save.txt
"$host" design q/lna.tvproj save.txt > out.txt 2> err.txt
check "saved (a results folder made)" test -d q/lna.results
ln -s q/lna.tvproj link.tvproj
ln q/lna.tvproj hard.tvproj
ln -s ../q/lna.results/LowNoiseAmp.sol r/sol-link
good='good.net good.err q/lna.tvproj LowNoiseAmp'
"$host" netlist q/lna.tvproj LowNoiseAmp > expected.net 2> /dev/null
check "the design's netlist" test -s expected.net
snapshot() { for f in q/lna.tvproj r/two.tvproj other.tvproj; do cksum < "$f"; done; }
snapshot > projects.before

# One list per clash: the line refused (line 2 unless said), and what the message names.
cases=$'own project as OUT\tq/lna.tvproj e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .q/lna.tvproj. is the project file of this line
own project as ERR\to1.net q/lna.tvproj q/lna.tvproj LowNoiseAmp\t2\tERR .q/lna.tvproj. is the project file of this line
another line\'s project\tr/two.tvproj e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .r/two.tvproj. is the project file of line 3
the project through ..\tr/../q/./lna.tvproj e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .r/../q/./lna.tvproj. is the project file of this line
the project through a link\tlink.tvproj e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .link.tvproj. is the project file of this line
the project through a hard link\thard.tvproj e1.err r/two.tvproj LowNoiseAmp\t2\tOUT .hard.tvproj. is the project file of line 1
OUT and ERR one file\tsame.txt ./same.txt q/lna.tvproj LowNoiseAmp\t2\tOUT .same.txt. and ERR .\./same.txt. are the same file
the solution file\tq/lna.results/LowNoiseAmp.sol e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .q/lna.results/LowNoiseAmp.sol. lies in the results folder of the project of this line
the solution file through a link\to1.net r/sol-link q/lna.tvproj LowNoiseAmp\t2\tERR .r/sol-link. lies in the results folder of the project of this line
a new file in the results folder\tq/lna.results/new.net e1.err r/two.tvproj LowNoiseAmp\t2\tOUT .q/lna.results/new.net. lies in the results folder of the project of line 1
the lock file\tq/lna.tvproj.lock e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .q/lna.tvproj.lock. is the lock file of the project of this line
the list itself\tlist.txt e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .list.txt. is the list itself
a project of no line\tother.tvproj e1.err q/lna.tvproj LowNoiseAmp\t2\tOUT .other.tvproj. is a project file'
while IFS=$'\t' read -r name line at clash; do
  rm -f good.net good.err e1.err o1.net same.txt three.net three.err q/lna.results/new.net
  printf '%s\n%s\nthree.net three.err r/two.tvproj LowNoiseAmp\n' "$good" "$line" > list.txt
  cp list.txt list.before
  "$host" netlist --each list.txt > out.txt 2> err.txt
  check "$name: the list fails" test $? -eq 1
  check "$name: the line and the clash" grep -q "^tarvic-host: list.txt:$at: $clash\( (.*)\)\?; the line is refused, nothing is written for it$" err.txt
  check "$name: every project file as it was" cmp -s projects.before <(snapshot)
  check "$name: the list as it was" cmp -s list.txt list.before
  check "$name: nothing written for the line" test ! -e e1.err -a ! -e o1.net -a ! -e same.txt -a ! -e q/lna.results/new.net
  check "$name: the line before runs" grep -qx "good.net: exit 0" out.txt
  check "$name: its netlist" cmp -s good.net expected.net
  check "$name: the line after runs" grep -qx "three.net: exit 0" out.txt
  check "$name: its netlist" test -s three.net
done <<< "$cases"

# Jobs refused before they make a netlist leave an existing OUT as it was; ERR tells why.
echo "kept" > kept.net
printf 'kept.net missing.err q/lna.tvproj NoSuchDesign\n%s\n' "$good" > list.txt
"$host" netlist --each list.txt > out.txt 2> err.txt
check "no design: the list fails" test $? -eq 1
check "no design: its exit" grep -qx "kept.net: exit 1" out.txt
check "no design: OUT as it was" grep -qx "kept" kept.net
check "no design: ERR says why" grep -q "no design named 'NoSuchDesign'" missing.err
check "no design: the next line runs" cmp -s good.net expected.net

flock q/lna.tvproj.lock -c 'touch held; exec sleep 30' &
holder=$!
check "in use: the lock is held" await held
printf 'kept.net busy.err q/lna.tvproj LowNoiseAmp\nthree.net three.err r/two.tvproj LowNoiseAmp\n' > list.txt
"$host" netlist --each list.txt > out.txt 2> err.txt
check "in use: the list fails" test $? -eq 1
check "in use: OUT as it was" grep -qx "kept" kept.net
check "in use: ERR says why" grep -q "is in use by another process" busy.err
check "in use: the next line runs" grep -qx "three.net: exit 0" out.txt
kill "$holder" 2> /dev/null
wait "$holder" 2> /dev/null
check "every project file as it was" cmp -s projects.before <(snapshot)
finish
