#!/usr/bin/env bash
# Imported N-port data read whole or not at all: a point that carries no S matrix (none, or
# only a Y matrix) is damage, refused by the import and by the edit with the same text,
# leaving the imported items and the recorded commands as they were; a value below the
# normal range (1e-310) is a number in an entry and a frequency, imported, saved and
# reported back as it was given.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

matrix() { # a tag and S11 S21 S12 S22 as re im pairs
  echo "[ @$1 m= 2 n= 2 [ @r0 c= [ $2 $3 ] c= [ $6 $7 ] ] [ @r1 c= [ $4 $5 ] c= [ $8 $9 ] ] ]"
}
solution() { # the points
  echo "[ @SolutionData ObjectType= Terminal [ @Ports Port= [ ] Port= [ ] ] [ @Frequencies $* ] ]"
}
whole="[ @DataPoint Frequency= 2e9 $(matrix SMatrix 0.5 0 2.5 -1.25 0 0 0.5 0) ]"
damaged="The network solution's data is damaged (a port, point or matrix does not read)"

# Each damaged point beside a whole one, through both routes.
cases=(
  "[ @DataPoint Frequency= 1e9 ]"
  "[ @DataPoint Frequency= 1e9 $(matrix YMatrix 1 0 1 0 1 0 1 0) ]"
)
{
  echo "new-design Amp"
  echo "automation Amp ImportData [ @NPortData $(solution "$whole") ] x 0"
  for point in "${cases[@]}"; do
    echo "refused automation Amp ImportData [ @NPortData $(solution "$point" "$whole") ] x 0"
    echo "refused automation Amp EditImportData NPort1 0 '' Amp $(solution "$point" "$whole") 0"
  done
  echo "imported Amp"
  echo "script Amp"
  # Below the normal range, as an entry and as a frequency.
  echo "automation Amp ImportData [ @NPortData Name= Tiny $(solution "[ @DataPoint Frequency= 1e-310 $(matrix SMatrix 0 0 1e-310 0 0 0 0 0) ]" "$whole") ] x 0"
  echo "save"
} > build.txt
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "the script runs" test $? -eq 0
check "whole blocks import" test "$(grep -cx 'ImportData: code 0' out.txt)" -eq 2
check "each damaged import refused" test "$(grep -cxF "ImportData: code 9, $damaged" out.txt)" -eq ${#cases[@]}
check "each damaged edit refused" test "$(grep -cxF "EditImportData: code 9, $damaged" out.txt)" -eq ${#cases[@]}
check "one item before the tiny values" test "$(sed -n '/^imported data:/,/^script /p' out.txt | grep -c ': NPortData$')" -eq 1
check "only the first import is recorded" test "$(grep -c '^script ' out.txt)" -eq 1

# The report gives only what the data hold: the whole item's one point, and the tiny values.
{
  "$host" report p.tvproj Amp NPort1 'S(2,1)'
  "$host" report p.tvproj Amp Tiny 'S(2,1)'
} > report.txt 2> err.txt
check "the reports run" test $? -eq 0
check "the whole item holds its one point" grep -qx "curve S(2,1) (1 points)" report.txt
check "its value" grep -qxP '  2e\+09\t2.5-1.25j' report.txt
check "a value below the normal range reported" grep -qxP '  1e-310\t1e-310\+0j' report.txt
check "no value made up" test "$(grep -cP '^  1e\+09' report.txt)" -eq 0
finish
