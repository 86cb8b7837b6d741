#!/usr/bin/env bash
# Imported N-port data serve as network data: a two-port block imported through automation is
# listed among the design's solutions, and the report of its S(2,1) gives the block's values
# at the block's frequencies; an edit of the import changes what the report gives.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

point() { # frequency, S11 S21 S12 S22 as re im pairs
  echo "[ @DataPoint Frequency= $1 [ @SMatrix m= 2 n= 2 [ @r0 c= [ $2 $3 ] c= [ $6 $7 ] ] [ @r1 c= [ $4 $5 ] c= [ $8 $9 ] ] ] ]"
}
solution() { # the points
  echo "[ @SolutionData ObjectType= Terminal [ @Ports Port= [ ] Port= [ ] ] [ @Frequencies $* ] ]"
}
one=$(point 1e9 0.1 -0.03 2.5 -1.25 0.05 0.01 -0.2 0.1)
two=$(point 2e9 0.15 -0.05 2.25 -1.5 0.04 0.02 -0.25 0.125)

cat > build.txt <<S
new-design Amp
automation Amp ImportData [ @NPortData File= amp.s2p $(solution "$one" "$two") ] unused 0
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "the import runs" test $? -eq 0
check "the block is imported" grep -qx "ImportData: code 0" out.txt

"$host" analyze p.tvproj Amp solutions > listed.txt 2> err.txt
check "solutions are listed" test $? -eq 0
check "the imported data among them" grep -qx "imported NPort1: N-port data with network data" listed.txt

"$host" report p.tvproj Amp NPort1 'S(2,1)' > report.txt 2> err.txt
check "the report runs" test $? -eq 0
check "one curve of two points" grep -qx "curve S(2,1) (2 points)" report.txt
check "S(2,1) at 1 GHz" grep -qxP '  1e\+09\t2.5-1.25j' report.txt
check "S(2,1) at 2 GHz" grep -qxP '  2e\+09\t2.25-1.5j' report.txt
"$host" report p.tvproj Amp NPort1 'S(1,2)' > s12.txt 2> err.txt
check "S(1,2) at 2 GHz" grep -qxP '  2e\+09\t0.04\+0.02j' s12.txt
"$host" report p.tvproj Amp NPort1 > first.txt 2> err.txt
check "without a name the first quantity" grep -qx "curve S(1,1) (2 points)" first.txt
check "its first value" grep -qxP '  1e\+09\t0.1-0.03j' first.txt
"$host" report p.tvproj Amp NPort1 'S(3,1)' > none.txt 2> err.txt
check "a port the data lack: failure" test $? -eq 1
check "a port the data lack: said so" grep -q "quantity 'S(3,1)' is not offered" err.txt

# Edited to other data, the report gives the new values.
cat > edit.txt <<S
automation Amp EditImportData NPort1 0 '' Amp $(solution "$(point 3e9 0 0 1.5 0.5 0 0 0 0)") 0
save
S
"$host" design p.tvproj edit.txt > edit.out 2> edit.err
check "the edit runs" test $? -eq 0
"$host" report p.tvproj Amp NPort1 'S(2,1)' > edited.txt 2> err.txt
check "the edited data reported" grep -qxP '  3e\+09\t1.5\+0.5j' edited.txt
check "only the edited points" grep -qx "curve S(2,1) (1 points)" edited.txt
finish
