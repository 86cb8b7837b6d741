#!/usr/bin/env bash
# A design driven as an automation script drives it: the design's scripting object and its
# "SimSetup" and "DataBlock" modules, member by name; failures come back as codes with
# their texts, changes are recorded script commands and are saved with the project.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<S
new-design Amp
automation Amp SimSetup.AddDCAnalysis [ @SimSetup Name= Bias ]
automation Amp SimSetup.AddDCAnalysis [ @SimSetup Name= bias ]
automation Amp SimSetup.Rename BIAS1 Second
refused automation Amp SimSetup.Delete Nothing
refused automation Amp GetModule Nothing
refused automation Amp SetBiasPointDisplay 4
automation Amp ExportNetlist Bias $PWD/amp.net
automation Amp DataBlock.AddTemperatureDataBlock [ @temperatureblock name= T temperaturedata= [ 0 25cel ] ]
refused automation Amp DataBlock.AddTemperatureDataBlock [ @temperatureblock name= U temperaturedata= [ 0 30cel ] ]
script Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "a taken name gets a counter" grep -qx "script SimSetup.Rename \"bias1\", \"Second\"" out.txt
check "a missing setup is 515" grep -qx "Delete: code 515" out.txt
check "a missing module names itself" grep -qx "GetModule: code 536, Unable to locate manager: Nothing" out.txt
check "a bias mode outside 0..3" grep -qx "SetBiasPointDisplay: code 514" out.txt
check "the setup's statement goes before .end" holds amp.net $'.DC\n\n.end'
check "one temperature block" grep -qx "AddTemperatureDataBlock: code 531, Temperature data already exists" out.txt
check "the changes are recorded" test "$(grep -c '^script ' out.txt)" -eq 4

printf 'automation Amp SimSetup.GetSetups\nautomation Amp NoSuchMember\n' > list.txt
"$host" design p.tvproj list.txt > list-out.txt 2> list-err.txt
check "an unknown member is refused" grep -q "no member named 'NoSuchMember'" list-err.txt
check "the setups were saved" holds list-out.txt $'GetSetups: code 0\n  [2]\n    \'Bias\'\n    \'Second\'\n'
finish
