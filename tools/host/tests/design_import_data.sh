#!/usr/bin/env bash
# Imported data driven by automation: a table and a two-port N-port block imported into a
# design, renamed, edited and removed, each an undoable recorded command; the items are
# kept with the project and come back when it is reopened.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

table='[ @DataTable ColumnNames= [ Freq Gain ] ColumnUnits= [ GHz dB ] Row= [ 1 10.5 ] Row= [ 2 12.25 ] ]'
point() { # frequency, S11 S21 S12 S22 as re im pairs
  echo "[ @DataPoint Frequency= $1 [ @SMatrix m= 2 n= 2 [ @r0 c= [ $2 $3 ] c= [ $6 $7 ] ] [ @r1 c= [ $4 $5 ] c= [ $8 $9 ] ] ] ]"
}
solution="[ @SolutionData ObjectType= Terminal [ @Ports Port= [ ] Port= [ ] ] [ @Frequencies $(point 1e9 0.1 -0.03 2.5 -1.25 0.05 0.01 -0.2 0.1) $(point 2e9 0.15 -0.05 2.25 -1.5 0.04 0.02 -0.25 0.125) ] ]"

cat > build.txt <<S
new-design Amp
automation Amp ImportData $table Gain 1
automation Amp ImportData [ @nportdata File= amp.s2p $solution ] unused 0
refused automation Amp ImportData [ @DataTable ColumnNames= [ Freq Gain ] Row= [ 1 ten ] ] Bad 0
refused automation Amp ImportData [ @NPortData $(echo "$solution" | sed 's/Terminal/Hexagonal/') ] x 0
automation Amp RenameImportData Gain Gain2
refused automation Amp RenameImportData Gain2 NPort1
automation Amp EditImportData Gain2 0 gain.csv '' [ @DataTable ColumnNames= [ Freq Gain ] Row= [ 3 4.5 ] ] 0
automation Amp EditImportData NPort1 0 '' Amp2 $solution 0
refused automation Amp EditImportData Nothing 0 '' '' $table 0
automation Amp RemoveImportData Gain2
automation Amp Undo
automation Amp Undo
imported Amp
script Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "a table is imported" grep -qx "ImportData: code 0" out.txt
check "a table cell that is no number" grep -qx "ImportData: code 9, Row 1, column 2 of the data table is not a number" out.txt
check "an unknown kind of network solution" grep -qx "ImportData: code 9, Unknown ObjectType 'Hexagonal' of a network solution" out.txt
check "the N-port data takes an automatic name" grep -qx "NPort1: NPortData" out.txt
check "a taken name is the command's refusal" grep -qx "RenameImportData: code 531, The name 'NPort1' is taken" out.txt
check "a name no item has" grep -qx "EditImportData: code 515" out.txt
check "the table's edit stands" holds out.txt $'Row(3.0, 4.5)\n\tFileName=\'gain.csv\''
check "the removal was undone" grep -qx "Gain2: DataTable" out.txt
check "the N-port edit was undone" holds out.txt $'Name=\'NPort1\'\n\tFile=\'amp.s2p\'\n\tKind=2'
check "the S-parameters are kept" grep -q "c(2.25, -1.5)" out.txt
check "the commands are recorded" test "$(grep -c '^script ' out.txt)" -eq 6
sed -n '/^imported data:/,/^script /p' out.txt | grep -v '^script ' > before.txt

printf 'imported Amp\n' > list.txt
"$host" design p.tvproj list.txt > reopened.txt 2> list-err.txt
check "the reopened project lists the same items" cmp -s before.txt reopened.txt
finish
