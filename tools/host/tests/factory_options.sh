#!/usr/bin/env bash
# The circuit options dialog, run by a scripted user, changes the product defaults in the
# desktop's option file; Cancel changes nothing; the factory reads the stored defaults.
set -eu
host="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
opts="$work/options.txt"

"$host" factory --options "$opts" | grep -qx 'default IntegrationType not stored'
passed=$((passed + 1))

"$host" options --options "$opts" --ui "dialog 516: check 1176=1; text 1179=fourier integration; check 1313=1; click 1" > "$work/out.txt"
grep -qx 'dialog 516 "Tarvic Options : Global Defaults" -> OK' "$work/out.txt"
grep -qx 'default CircuitSparamDef=1' "$work/out.txt"
grep -qx 'default IntegrationType=0' "$work/out.txt"
grep -qx 'default RunERCBeforeSimulation=0' "$work/out.txt"
grep -qx 'default UseDynLinkOutputVars=1' "$work/out.txt"
passed=$((passed + 1))

# The next run starts from the stored values; Cancel keeps them.
cp "$opts" "$work/before.txt"
"$host" options --options "$opts" --ui "check 1176=0; check 1180=1; click 2" > "$work/out.txt"
grep -qx 'dialog 516 "Tarvic Options : Global Defaults" -> Cancel' "$work/out.txt"
cmp "$opts" "$work/before.txt"
# Without a script the batch user cancels too.
"$host" options --options "$opts" | grep -q -- '-> Cancel'
cmp "$opts" "$work/before.txt"
passed=$((passed + 1))

# OK without changes writes the same defaults back; an unknown method name means FFT.
"$host" options --options "$opts" --ui "click 1" > /dev/null
"$host" factory --options "$opts" | grep -qx 'default CircuitSparamDef=1'
"$host" options --options "$opts" --ui "text 1179=Laplace; click 1" | grep -qx 'default IntegrationType=1'
passed=$((passed + 1))

# A script step the dialog does not take is reported; a malformed script is refused.
"$host" options --options "$opts" --ui "check 9999=1; click 1" | grep -q 'problem: control 9999'
if "$host" options --options "$opts" --ui "press 1" 2> "$work/err.txt"; then
  echo "a malformed script must be refused"; exit 1
fi
grep -q 'bad --ui script' "$work/err.txt"
printf 'garbage\n' > "$work/bad.txt"
if "$host" options --options "$work/bad.txt" 2> /dev/null; then echo "a damaged option file must be refused"; exit 1; fi
grep -qx garbage "$work/bad.txt"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
