#!/usr/bin/env bash
# The host keeps each design's solution file with its project: a save writes it into the
# project's results folder, a reopened project saves it unchanged, a save under a new name
# takes it along, a damaged one is kept aside, and a save that cannot write it says so.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

printf 'new-design Amp\nsave\n' > make.txt
"$host" design p.tvproj make.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "solution file in the results folder" test -f p.results/Amp.sol
check "solution file format" grep -q "^{ 'SolutionFile'" p.results/Amp.sol
check "manager definition stored" grep -q "SolutionManagerDefinition" p.results/Amp.sol
check "no working copy left" test ! -e p.results/Amp/Amp.sol.working

cp p.results/Amp.sol first.sol
printf 'save\n' > save.txt
"$host" design p.tvproj save.txt > out2.txt 2>&1
check "reopened and saved" test $? -eq 0
check "the same text again" cmp -s first.sol p.results/Amp.sol

printf 'save q.tvproj\n' > saveas.txt
"$host" design p.tvproj saveas.txt > out3.txt 2>&1
check "saved under a new name" test $? -eq 0
check "the solutions go along" cmp -s first.sol q.results/Amp.sol

printf 'garbage\n' > p.results/Amp.sol
"$host" design p.tvproj save.txt > out4.txt 2>&1
check "a damaged solution file does not stop the project" test $? -eq 0
check "the damaged file is kept aside" grep -qx garbage p.results/Amp.sol.damaged
check "a sound one replaces it" cmp -s first.sol p.results/Amp.sol

# The results folder's name taken by a file: neither the solutions nor the project are saved.
cp p.tvproj r.tvproj
printf 'in the way\n' > r.results
"$host" design r.tvproj save.txt > out5.txt 2> err5.txt
check "the failed save is reported" test $? -ne 0
# (the design's results folder cannot be made on opening already: the save is refused for it)
check "naming the design's results folder" grep -q "r.results/Amp/temp/' could not be created" err5.txt
check "saying nothing was saved" grep -q "nothing was saved, the project file is as it was" err5.txt
check "the project file as it was" cmp -s p.tvproj r.tvproj
check "the file in the way untouched" grep -qx "in the way" r.results

finish
