#!/usr/bin/env bash
# The module registers its four COM classes and its type library in the host's registry
# file, and removes them again; a damaged registry file is refused and left alone.
set -eu
host="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
reg="$work/registry.txt"

"$host" register --registry "$reg" > "$work/out.txt"
grep -qx 'DllRegisterServer: 0x00000000' "$work/out.txt"
for progid in BrevixArdelion.OrvelSim OrvelSim.OrvelSimScript OrvelSim.OrvelSimDataBlockScript OrvelSim.OrvelSimSetupScript; do
  grep -q "^class {[0-9A-F-]*} $progid server .*libtarvic.so model Apartment progid-resolves$" "$work/out.txt"
done
[ "$(grep -c '^class ' "$work/out.txt")" -eq 4 ]
grep -qx 'typelib {15797E50-A9A2-4F88-871D-02900D76B0E7}' "$work/out.txt"
! grep -q '^appid' "$work/out.txt"
grep -q 'BrevixArdelion.OrvelSim.1' "$reg"
passed=$((passed + 1))

# Registering twice changes nothing.
cp "$reg" "$work/first.txt"
"$host" register --registry "$reg" > /dev/null
cmp "$reg" "$work/first.txt"
passed=$((passed + 1))

"$host" unregister --registry "$reg" > "$work/out.txt"
grep -qx 'DllUnregisterServer: 0x00000000' "$work/out.txt"
! grep -q '^class ' "$work/out.txt"
! grep -q '^typelib ' "$work/out.txt"
! grep -q 'OrvelSim' "$reg"
"$host" unregister --registry "$reg" | grep -qx 'DllUnregisterServer: 0x00000000'
passed=$((passed + 1))

printf 'tarvic-registry 1\nX\tbroken\n' > "$work/bad.txt"
cp "$work/bad.txt" "$work/bad.orig"
if "$host" register --registry "$work/bad.txt" 2> "$work/err.txt"; then
  echo "a damaged registry file must be refused"; exit 1
fi
grep -q 'cannot read the registry file' "$work/err.txt"
cmp "$work/bad.txt" "$work/bad.orig"
passed=$((passed + 1))

if "$host" register 2> /dev/null; then echo "register needs a registry file"; exit 1; fi
passed=$((passed + 1))

echo "$passed passed, 0 failed"
