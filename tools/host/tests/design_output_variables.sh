#!/usr/bin/env bash
# Output variables and design activation driven by automation: variables added, edited and
# deleted through the report system, listed as the context variables, kept with the
# project; a found design becomes the desktop's active one; renames to a taken name are the
# commands' own refusals.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<S
new-design Amp
new-design Filter
automation Amp AddOutputVariable gain 1+2
automation Amp AddOutputVariable loss 2*2
automation Amp EditOutputVariable gain ' mag(S(2,1)) ' g21
refused automation Amp EditOutputVariable g21 dB(S(1,1)) loss
automation Amp DeleteOutputVariable loss
refused automation Amp DeleteOutputVariable loss
automation Amp GetContextVariables
automation Amp ActivateDesign filter
refused automation Amp ActivateDesign Nothing
automation Amp SimSetup.AddDCAnalysis [ @SimSetup Name= A ]
automation Amp SimSetup.AddDCAnalysis [ @SimSetup Name= B ]
refused automation Amp SimSetup.Rename A b
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "an edit to a taken name is refused" grep -qx "EditOutputVariable: code 516, An output variable named loss exists already" out.txt
check "a second delete finds nothing" grep -qx "DeleteOutputVariable: code 516, No output variable named loss" out.txt
check "the context variables are the output variables" holds out.txt $'GetContextVariables: code 0\n  [1]\n    \'g21\'\n'
check "the found design is the active one" holds out.txt $'active design: Filter\nActivateDesign: code 0'
check "a design not found" grep -qx "ActivateDesign: code 525, Unable to locate Design: Nothing" out.txt
check "a taken setup name is the command's refusal" grep -qx "Rename: code 531, The name 'b' is taken" out.txt

printf 'automation Amp GetContextVariables\n' > list.txt
"$host" design p.tvproj list.txt > reopened.txt 2> list-err.txt
check "the output variables were saved" holds reopened.txt $'GetContextVariables: code 0\n  [1]\n    \'g21\'\n'
finish
