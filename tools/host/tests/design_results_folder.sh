#!/usr/bin/env bash
# A design's folder in the project's results folder goes with the design when it is left
# empty, and stays when it holds files (the user's or the design's results).
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

printf 'new-design Z\nnew-design W\nsave\n' > make.txt
"$host" design p.tvproj make.txt > out.txt 2> err.txt
check "saved" test $? -eq 0
check "the results folder is there" test -d p.results
check "no empty folder left for Z" test ! -e p.results/Z
check "no empty folder left for W" test ! -e p.results/W

mkdir -p p.results/Z p.results/W/runs
echo notes > p.results/W/notes.txt
printf 'save\n' > save.txt
"$host" design p.tvproj save.txt > out.txt 2>> err.txt
check "saved again" test $? -eq 0
check "the empty folder went" test ! -e p.results/Z
check "the folder with files stayed" test -f p.results/W/notes.txt
check "and all it holds" test -d p.results/W/runs
check "the solution files stayed" test -f p.results/Z.sol -a -f p.results/W.sol
check "no assertion" test ! -s err.txt
finish
