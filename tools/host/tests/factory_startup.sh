#!/usr/bin/env bash
# Loading the module attaches it: host libraries, report categories and domains in
# their order, then the hierarchical product library with the module's state current.
set -eu
host="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0

"$host" factory > "$work/out.txt"
grep '^startup ' "$work/out.txt" | sed 's/^startup //' > "$work/startup.txt"
cat > "$work/expected.txt" <<'LIST'
InitBrevixUIResources(0)
InitNportDataLibrary(0)
InitCircuitResources(0)
category 55800 Transfer function
category 55801 Device Properties
category 55804 Noise Output
category 55805 Input Referred Noise
category 55806 Power Conversion Gain
category 55810 Push Excitations
category 55813 DynLink Output Vars
category 55811 IQ Voltage
category 55812 IQ Current
category 55814 Conste IQ Voltage
category 55815 Conste IQ Current
domain 55802 Oscillator
domain 55803 Noise
domain 55807 Transfer Function
domain 55808 Time-Frequency
domain 55809 Transient Time
InitHierarchyProductLibrary in Tarvic
LIST
diff "$work/expected.txt" "$work/startup.txt"
passed=$((passed + 1))

grep -qx 'message library 24000 Tarvic' "$work/out.txt"
[ "$(grep -c '^category ' "$work/out.txt")" -eq 11 ]
[ "$(grep -c '^domain ' "$work/out.txt")" -eq 5 ]
grep -qx 'category 55813 DynLink Output Vars' "$work/out.txt"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
