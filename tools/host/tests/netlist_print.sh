#!/usr/bin/env bash
# The netlist of a design instance through the host: sub-circuits once, the top level with
# its includes, global-net lines, shorted nets and sub-circuit instance lines, the same text
# on every run, and a clear error for an unknown design.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../samples/hierarchy.tvproj"
. "$here/lib/check.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$host" netlist "$sample" Top > "$dir/one.txt" 2>&1
check "runs" test $? -eq 0
check "one sub-circuit" test "$(grep -c '^.subckt Filter p1 p2' "$dir/one.txt")" -eq 1
check "sub-circuit body" grep -q '^CC1 p1 p2 1p$' "$dir/one.txt"
check "top level" grep -q '^\* begin toplevel circuit$' "$dir/one.txt"
check "sub-design includes first" grep -qzF $'.inc "filter.cir"\n\n\n.inc "top.cir"' "$dir/one.txt"
check "global nets" grep -qzF $'.global vdd\n.connect supply vdd\n' "$dir/one.txt"
check "shorted net written as its representative" grep -q '^xU1 a gnd Filter$' "$dir/one.txt"
check "end" grep -qzF $'* end toplevel circuit\n.end\n' "$dir/one.txt"
"$host" netlist "$sample" Top > "$dir/two.txt" 2>&1
check "reproducible" cmp -s "$dir/one.txt" "$dir/two.txt"
"$host" netlist "$sample" Nope > /dev/null 2> "$dir/err.txt"
check "unknown design refused" grep -q "no design named 'Nope'" "$dir/err.txt"
finish
