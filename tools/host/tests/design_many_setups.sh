#!/usr/bin/env bash
# A design of many analysis setups: edited and saved, its setups and their solution-file
# definitions are written as they stand at the save, every one of them; saving the reopened
# project again gives the same project and solution files.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

{
  printf "{ 'TarvicProject'\n\tFileVersion='1.0'\n\tProduct='Tarvic'\n\t{ 'Design'\n\t\tName='Many'\n"
  printf "\t\t{ 'SimSetups'\n"
  for i in $(seq 0 299); do
    printf "\t\t\t{ 'SimSetup'\n\t\t\t\tDataBlockID=16\n\t\t\t\tName='Linear%d'\n" $((3 * i))
    printf "\t\t\t\tLinearFrequencyData(false, 0.001, true, '')\n\t\t\t} 'SimSetup'\n"
    printf "\t\t\t{ 'SimSetup'\n\t\t\t\tDataBlockID=15u\n\t\t\t\tName='Bias%d'\n" $((3 * i + 1))
    printf "\t\t\t\t{ 'SweepDefinition'\n\t\t\t\t\tVariable='vdd'\n\t\t\t\t\tData='LIN 0 %d 0.5'\n" $((i % 7 + 1))
    printf "\t\t\t\t\tOffsetF1=false\n\t\t\t\t\tSynchronize=0\n\t\t\t\t} 'SweepDefinition'\n\t\t\t} 'SimSetup'\n"
    printf "\t\t\t{ 'SimSetup'\n\t\t\t\tDataBlockID=10u\n\t\t\t\tName='Transient%d'\n" $((3 * i + 2))
    printf "\t\t\t\tTransientData('0.1ns', '%dns')\n\t\t\t} 'SimSetup'\n" $((i + 2))
  done
  printf "\t\t\t{ 'Unknown'\n\t\t\t\tkept=1\n\t\t\t} 'Unknown'\n"
  printf "\t\t} 'SimSetups'\n\t} 'Design'\n} 'TarvicProject'\n"
} > p.tvproj

printf 'setup-rename Many Linear3 Renamed3\nsetup-remove Many Bias4\nadd-hb1tone Many HBnew 5 1GHz\nsave\n' > edit.txt
"$host" design p.tvproj edit.txt > out.txt 2> err.txt
check "edited and saved" test $? -eq 0
check "saved" grep -q "^project saved: p.tvproj" out.txt
check "every setup written" test "$(grep -c 'DataBlockID=' p.tvproj)" -eq 900
check "in its order" test "$(grep -o "Name='\(Linear\|Bias\|Transient\|Renamed\)[0-9]*'" p.tvproj | head -4 | tr '\n' ' ')" = \
  "Name='Linear0' Name='Bias1' Name='Transient2' Name='Renamed3' "
check "the last setup's own values" grep -q "TransientData('0.1ns', '301ns')" p.tvproj
check "renamed, in the list and its extractor block" test "$(grep -c "Name='Renamed3'" p.tvproj)" -eq 2
check "the old name gone" test "$(grep -c "Name='Linear3'" p.tvproj)" -eq 0
check "removed" test "$(grep -c "Name='Bias4'" p.tvproj)" -eq 0
check "added" test "$(grep -c "Name='HBnew'" p.tvproj)" -eq 2
check "an item of the list it does not read kept" grep -q "kept=1" p.tvproj
check "definitions of every setup" test "$(grep -c "SetupType=" p.results/Many.sol)" -eq 900
check "the new setup's definition" grep -q "Name='HBnew'" p.results/Many.sol

cp p.tvproj first.tvproj
cp p.results/Many.sol first.sol
printf 'save\n' > save.txt
"$host" design p.tvproj save.txt > out2.txt 2>&1
check "reopened and saved" test $? -eq 0
check "the same project text" cmp -s first.tvproj p.tvproj
check "the same solution file" cmp -s first.sol p.results/Many.sol

finish
