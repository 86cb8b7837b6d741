#!/usr/bin/env bash
# Variables, output variables and properties driven by automation on a solved design: the
# sample's linear network setup analysed on the stand-in engine, then variables set, an
# output variable added, read on the solved two-port, edited, read again and deleted, the
# context variables listed, a port's property changed with a change block and the change
# undone; saved and reopened, the changes that stayed are there.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/sample.tvproj" lna.tvproj
"$host" analyze lna.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > run.txt 2> run-err.txt
check "analysed" test $? -eq 0

cat > edit.txt <<S
automation LowNoiseAmp SetVariableValue Lbias 2nH
refused automation LowNoiseAmp SetVariableValue Lbias 2*(
automation LowNoiseAmp SetVariableValue \$gain 2*2
automation LowNoiseAmp GetVariables
automation LowNoiseAmp AddOutputVariable gain mag(S(2,1))
automation LowNoiseAmp GetOutputVariableValue gain LinearFrequency Sweep F=3GHz
automation LowNoiseAmp EditOutputVariable gain mag(S(2,1))*2 g2
automation LowNoiseAmp GetOutputVariableValue g2 LinearFrequency Sweep F=3GHz
refused automation LowNoiseAmp GetOutputVariableValue g2 Nothing Sweep F=3GHz
automation LowNoiseAmp AddOutputVariable match mag(S(1,1))
automation LowNoiseAmp DeleteOutputVariable g2
automation LowNoiseAmp GetContextVariables
automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PassedParameterTab Components= [ Port2 ] [ @ChangedProps [ @rz Value= 100 ] ] ] ]
refused automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PassedParameterTab Components= [ Port9 ] [ @ChangedProps [ @rz Value= 1 ] ] ] ]
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port2 rz
automation LowNoiseAmp Undo
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port2 rz
script LowNoiseAmp
save
S
"$host" design lna.tvproj edit.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "a value that does not read is refused" grep -q "^SetVariableValue: code 514, The value '2\*(' of variable Lbias cannot be read" out.txt
check "the variables added" holds out.txt $'GetVariables: code 0\n  [2]\n    \'Lbias\'\n    \'$gain\'\n'
check "an unknown server is refused" grep -qx "ChangeProperty: code 515, No property server named Port9" out.txt
check "the property changed" holds out.txt $'GetPropertyValue: code 0\n  \'100\'\n'
check "the gain at 3 GHz is 4/sqrt(2)" holds out.txt $'GetOutputVariableValue: code 0\n  2.82843\n'
check "the edited variable read again" holds out.txt $'GetOutputVariableValue: code 0\n  5.65685\n'
check "no such solution" grep -qx "GetOutputVariableValue: code 516, No solution named Nothing" out.txt
check "the context variables" holds out.txt $'GetContextVariables: code 0\n  [1]\n    \'match\'\n'
check "the property change undone" holds out.txt $'Undo: code 0\nGetPropertyValue: code 0\n  \'75\'\n'
check "the commands recorded" grep -q "^script .*SetVariableValue \"Lbias\", \"2nH\"" out.txt
check "the change block recorded" grep -q "^script .*ChangeProperty" out.txt

cat > reopen.txt <<S
automation LowNoiseAmp GetVariableValue Lbias
automation LowNoiseAmp GetVariableValue \$gain
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port2 rz
automation LowNoiseAmp GetContextVariables
automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PassedParameterTab Components= [ Port2 ] [ @ChangedProps [ @rz Value= 100 ] ] ] ]
refused automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PassedParameterTab Components= [ Port9 ] [ @ChangedProps [ @rz Value= 1 ] ] ] ]
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port2 rz
automation LowNoiseAmp GetOutputVariableValue match LinearFrequency Sweep F=1GHz
S
"$host" design lna.tvproj reopen.txt > again.txt 2> again-err.txt
check "reopened" test $? -eq 0
check "the variable saved" holds again.txt $'GetVariableValue: code 0\n  \'2nH\'\n'
check "the project variable saved" holds again.txt $'GetVariableValue: code 0\n  \'2*2\'\n'
check "the undone change not saved" holds again.txt $'GetPropertyValue: code 0\n  \'75\'\n'
check "the output variable saved" holds again.txt $'GetContextVariables: code 0\n  [1]\n    \'match\'\n'
check "read on the saved solution" grep -q "^GetOutputVariableValue: code 0" again.txt
finish
