#!/usr/bin/env bash
# Bad input to a step is refused through the step's own error, never by a program check
# ("Assertion failed") or a crash: a modulation block with a filter of no name, a port restored
# on a component that is no port, a temperature block given without its data. A port component
# whose port was removed on its own restores its port. Values naming a design variable keep it
# through a change of the design's variable lists (a parameter added, the variable given a new
# value): the netlist still names the variable.
set -u
host="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
cp "$here/../samples/sample.tvproj" base.tvproj

run() { # project, step...: the steps run on a copy of the base as PROJECT; output in PROJECT.out
  local p="$1"; shift
  cp base.tvproj "$p.tvproj"
  printf '%s\n' "$@" > "$p.txt"
  "$host" design "$p.tvproj" "$p.txt" > "$p.out" 2>&1
}
no_check() { ! grep -q "Assertion failed" "$1.out"; }

run mod 'refused add-modulation LowNoiseAmp M SQUARE Nosuch' 'list LowNoiseAmp'
check "a filter of no name: the step is refused" test $? -eq 0
check "a filter of no name: no program check" no_check mod
check "a filter of no name: no block added" bash -c "! grep -q \"'M'\" mod.out"

run port 'place-source LowNoiseAmp V1 vdc vdd 0' 'refused schematic-restore-port LowNoiseAmp v1 3' \
  'sources LowNoiseAmp' 'ports LowNoiseAmp'
check "a port restored on a source component: the step is refused" test $? -eq 0
check "a port restored on a source component: the reason" grep -q "'v1' is not a port component" port.out
check "a port restored on a source component: no program check" no_check port
check "a port restored on a source component: it is left as it was" bash -c "! grep -q 'pnum' port.out"

run again 'remove-port LowNoiseAmp Port2' 'schematic-restore-port LowNoiseAmp Port2 3' 'ports LowNoiseAmp'
check "a port removed on its own: restored" test $? -eq 0
check "a port removed on its own: no program check" no_check again
check "a port removed on its own: listed again" grep -q '^Port2: number' again.out

# The member's refusal code is what fails; here only that no check fires on the way.
run temp 'remove LowNoiseAmp Ambient' \
  'automation LowNoiseAmp DataBlock.AddTemperatureDataBlock [ @temperatureblock Name= T ]' 'list LowNoiseAmp'
check "a temperature block without its data: no program check" no_check temp
check "a temperature block without its data: no block added" bash -c "! grep -q \"temperatureblock 'T'\" temp.out"

# The variable's users: a component's value set through automation to a variable.
setup=('place-source LowNoiseAmp V1 vdc vdd 0' 'design-variable LowNoiseAmp w 5'
  'automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PropTab Components= [ V1 ] [ @ChangedProps [ @v Value= w ] ] ] ]')
for change in 'design-param LowNoiseAmp vdc1 2*50ohm' 'design-variable LowNoiseAmp w 7' 'design-variable LowNoiseAmp u 1'; do
  run var "${setup[@]}" "$change" 'nport-netlist LowNoiseAmp' 'save'
  check "$change, in the same run: the netlist is written" test $? -eq 0
  check "$change, in the same run: the source names the variable" grep -q "^vdc:V1 vdd 0 'w'" var.out
  # Reopened: the change is the first step on the stored design.
  run var "${setup[@]}" 'save'
  printf '%s\n' "$change" 'nport-netlist LowNoiseAmp' > var2.txt
  "$host" design var.tvproj var2.txt > var2.out 2>&1
  check "$change, reopened: the netlist is written" test $? -eq 0
  check "$change, reopened: the source names the variable" grep -q "^vdc:V1 vdd 0 'w'" var2.out
done
finish
