#!/usr/bin/env bash
# The netlist of a design instance through the host: sub-circuits once, the top level with
# its includes, global-net lines, shorted nets and sub-circuit instance lines, the same text
# on every run, and a clear error for an unknown design.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../samples/hierarchy.tvproj"
. "$here/lib/check.sh"
# The file holds the text, line breaks included.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$host" netlist "$sample" Top > "$dir/one.txt" 2>&1
check "runs" test $? -eq 0
check "one sub-circuit" test "$(grep -c '^.subckt Filter p1 p2' "$dir/one.txt")" -eq 1
check "design variables" grep -q '^.param w=0.002$' "$dir/one.txt"
check "sub-circuit parameters and local variables" holds "$dir/one.txt" $'.subckt Filter p1 p2 z0=50 \n.param len=\'z0*2\'\n'
check "sub-circuit body" grep -q '^CC1 p1 p2 1p$' "$dir/one.txt"
check "top level" grep -q '^\* begin toplevel circuit$' "$dir/one.txt"
# Bare include names stand after the project's folder.
check "sub-design includes first" holds "$dir/one.txt" $'samples/filter.cir"\n\n\n.inc "'
check "top include under the project folder" grep -qF 'samples/top.cir"' "$dir/one.txt"
check "global nets" holds "$dir/one.txt" $'.global vdd\n.connect supply vdd\n'
check "shorted net written as its representative" grep -q '^xU1 a gnd Filter$' "$dir/one.txt"
check "end" holds "$dir/one.txt" $'* end toplevel circuit\n.end\n'
"$host" netlist "$sample" Top > "$dir/two.txt" 2>&1
check "reproducible" cmp -s "$dir/one.txt" "$dir/two.txt"
"$host" netlist "$sample" Nope > /dev/null 2> "$dir/err.txt"
check "unknown design refused" grep -q "no design named 'Nope'" "$dir/err.txt"
finish
