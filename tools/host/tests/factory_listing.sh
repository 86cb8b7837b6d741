#!/usr/bin/env bash
# The host initialises the product factory and finds its names, menus, commands,
# toolbars and file type.
set -eu
host="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0

"$host" factory > "$work/out.txt"
grep -qx 'product Tarvic Circuit (Tarvic), design kind Tarvic Circuit, category Circuit, environment TarvicEnvironment' "$work/out.txt"
grep -qx 'design type key TarvicCircuit, alternate RFICCircuit, version 1.0' "$work/out.txt"
passed=$((passed + 1))

# Menus: the insert menu (kind 3, with the product image) and the options menu (kind 8),
# both commands enabled (the host has an active project).
grep -A2 -x 'menu kind 3' "$work/out.txt" | grep -qx '    item 55537 Insert &Tarvic Circuit Design \[enabled\] image'
grep -A2 -x 'menu kind 8' "$work/out.txt" | grep -qx '    item 55501 &Tarvic Circuit Options... \[enabled\]'
grep -qx 'command 55537 Insert Tarvic Design' "$work/out.txt"
grep -qx 'command 55501 Set Tarvic Circuit options' "$work/out.txt"
passed=$((passed + 1))

grep -qx 'toolbar Tarvic Circuit Options: 55501/328/4' "$work/out.txt"
grep -qx 'toolbar Tarvic Circuit Solutions: 55507/329/4 55503/331/4 55504/332/4 55508/3000/4 55505/3002/4 34422/338/4 34407/339/4 38454/326/4 55509/330/4 38455/327/4 55513/347/516 55511/348/4 55512/1717/4' "$work/out.txt"
[ "$(grep -c '^toolbar category ' "$work/out.txt")" -eq 2 ]
grep -qx '  button 38454 Analyze' "$work/out.txt"
passed=$((passed + 1))

grep -qx 'file type 139 .\* "All Brevix Design Suite Files" flags 0 3' "$work/out.txt"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
