#!/usr/bin/env bash
# A project file and its designs' solution files are saved as one. Every design step that
# renames what a solution file or a results folder is found by, followed by a save that
# cannot write the solution file (a file-size limit refuses it), fails with the cause and
# replaces nothing: the solved setup reports its points under the names the project file
# holds, also after one more save. The same renames saved in full report under the new
# names. A solution file put in place before its project file (a save stopped between the
# two) is read under the setup names of the project file. A project file whose name is too
# long for the save's temporary file is refused at open. The rename steps are those
# `tarvic-host help design` lists: one with no row here fails the test.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# Whether the setup of the design reports its 91 points.
solved() { # project design setup
  "$host" report "$1" "$2" "$3" 'S(Port2,Port1)' > report.txt 2> report.err &&
    grep -qx "curve S(Port2,Port1) (91 points)" report.txt
}
# A design script run with files limited to 12 KiB: the project file (about 4 KiB) could be
# written, its solution file (about 20 KiB) cannot. The signal of an exceeded limit is
# ignored, so the write fails with the system's cause.
limited() { (trap '' XFSZ; ulimit -f 12; exec "$host" design "$@"); }

cp "$samples/sample.tvproj" lna.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "solved" test $? -eq 0
check "solved: the sample's solution file is larger than the limit" test "$(stat -c %s lna.results/LowNoiseAmp.sol)" -gt 12288
check "solved: the project file is smaller" test "$(stat -c %s lna.tvproj)" -lt 12288
cp lna.tvproj before.tvproj
cp -r lna.results before.results

# The rename steps: the step, its arguments, and the design and setup the new names give;
# "-" for a step that renames nothing a solution file or results folder is found by (data
# blocks, the Data folder's tree items, ports and sources). The automation calls that rename
# a setup or the design follow.
rows=$'rename-design\tLowNoiseAmp Amp2\tAmp2\tLinearFrequency
setup-rename\tLowNoiseAmp LinearFrequency Solved\tLowNoiseAmp\tSolved
rename\t-
tree-rename\t-
port-item-rename\t-
source-rename\t-
source-item-rename\t-
automation\tLowNoiseAmp RenameDesign LowNoiseAmp Amp3\tAmp3\tLinearFrequency
automation\tLowNoiseAmp SimSetup.Rename LinearFrequency Solved\tLowNoiseAmp\tSolved'
"$host" help design > help.txt
listed=$(sed -n 's/^  \([a-z-]*rename[a-z-]*\) .*/\1/p' help.txt | sort -u)
check "rename steps listed" test -n "$listed"
for step in $listed; do
  check "the rename step $step has a row" grep -q "^$step"$'\t' <<< "$rows"
done

while IFS=$'\t' read -r step args design setup; do
  [ "$args" = "-" ] && continue
  printf '%s %s\nsave\n' "$step" "$args" > rename.txt
  limited lna.tvproj rename.txt > out.txt 2> err.txt
  check "$step, refused save: fails" test $? -eq 1
  check "$step, refused save: the cause" grep -q "File too large; nothing of the project was saved" err.txt
  check "$step, refused save: the project file as it was" cmp -s lna.tvproj before.tvproj
  check "$step, refused save: the solution file as it was" cmp -s lna.results/LowNoiseAmp.sol before.results/LowNoiseAmp.sol
  check "$step, refused save: solved under the names kept" solved lna.tvproj LowNoiseAmp LinearFrequency
done <<< "$rows"

printf 'save\n' > save.txt
"$host" design lna.tvproj save.txt > out.txt 2> err.txt
check "one more save" test $? -eq 0
check "one more save: solved" solved lna.tvproj LowNoiseAmp LinearFrequency

# The renames saved in full (a copy of the project each).
while IFS=$'\t' read -r step args design setup; do
  [ "$args" = "-" ] && continue
  rm -rf copy.tvproj copy.results
  cp lna.tvproj copy.tvproj
  cp -r lna.results copy.results
  printf '%s %s\nsave\n' "$step" "$args" > rename.txt
  "$host" design copy.tvproj rename.txt > out.txt 2> err.txt
  check "$step, saved: succeeds" test $? -eq 0
  check "$step, saved: solved under the new names" solved copy.tvproj "$design" "$setup"
done <<< "$rows"

# The last copy's setup is renamed: its solution file beside the project file before the
# rename, as a save stopped after the solution file was put in place leaves them.
cp copy.results/LowNoiseAmp.sol lna.results/LowNoiseAmp.sol
check "stopped between: the solution file names the new setup" grep -q "Name='Solved'" lna.results/LowNoiseAmp.sol
check "stopped between: solved under the project file's name" solved lna.tvproj LowNoiseAmp LinearFrequency
"$host" design lna.tvproj save.txt > out.txt 2> err.txt
check "stopped between, saved again" test $? -eq 0
check "stopped between, saved again: solved" solved lna.tvproj LowNoiseAmp LinearFrequency
check "stopped between, saved again: the solution file names the setup so" \
  grep -q "Name='LinearFrequency'" lna.results/LowNoiseAmp.sol

# A project file whose name leaves no room for the save's temporary name is refused at once.
long="$(printf 'p%.0s' $(seq 238)).tvproj"
cp lna.tvproj "$long"
"$host" design "$long" save.txt > out.txt 2> err.txt
check "a name too long to save: refused" test $? -eq 1
check "a name too long to save: why" grep -q "File name too long to be saved" err.txt
check "a name too long to save: nothing made" test ! -e "${long%.tvproj}.results"
finish
