#!/usr/bin/env bash
# "Show DC bias" through the design instance's command target: the display switches on and
# the bias is computed as the instance's display settings say. With the product's defaults
# (probes only) and no probes the warning is shown and nothing runs; showing every output
# runs the temporary DC setup, and a named DC setup runs itself; either run starts the
# stand-in engine, which without a job script says that it does not simulate, and fails. A named setup that is missing or of another kind is
# warned about and the temporary one runs instead.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

printf "new-design Amp\nadd-dc Amp OP 'vdd=LIN 0 1 0.5'\nadd-transient Amp Tr 0.1ns 10ns\nsave\n" > build.txt
"$host" design p.tvproj build.txt > /dev/null 2>&1
check "project made" grep -q "Other(true, true, false, '')" p.tvproj

# Display settings of the instance: not the defaults, probes only off, and the DC setup used.
settings() { # file, use-existing flag, setup name
  sed -e 's/UseDefault=true/UseDefault=false/' -e "s/Other(true, true, false, '')/Other(false, true, $2, '$3')/" \
    p.tvproj > "$1"
}

"$host" analyze p.tvproj Amp bias > out.txt 2> err.txt
check "defaults: runs" test $? -eq 0
check "defaults: shown" grep -qx "Show DC bias on Amp: shown" out.txt
check "defaults: no probes warned" grep -qx "warning: Tarvic 24010:" out.txt
check "defaults: nothing run" bash -c '! grep -q "simulation of setup" out.txt'

settings all.tvproj false ''
"$host" analyze all.tvproj Amp bias > out.txt 2> err.txt
check "all outputs: its failed run fails the command" test $? -eq 1
check "all outputs: the temporary setup's run" grep -qx "error: Run 1: simulation of setup '_bias_' of 'Amp' failed." out.txt
check "all outputs: the engine said why" grep -q "^error: .*The stand-in simulator engine does not simulate" out.txt
check "all outputs: no warning" bash -c '! grep -q "^warning" out.txt'

settings op.tvproj true 'op'
"$host" analyze op.tvproj Amp bias > out.txt 2> err.txt
check "named setup: its failed run fails the command" test $? -eq 1
check "named setup: its own run" grep -qx "error: Run 1: simulation of setup 'OP' of 'Amp' failed." out.txt
check "named setup: one run" test "$(grep -c 'simulation of setup' out.txt)" -eq 1

for name in Missing Tr; do
  settings other.tvproj true "$name"
  "$host" analyze other.tvproj Amp bias > out.txt 2> err.txt
  check "$name: its failed run fails the command" test $? -eq 1
  check "$name: warned with the name" grep -qx "warning: Tarvic 24012: $name" out.txt
  check "$name: the temporary setup runs" grep -q "^error: Run 1: simulation of setup '_bias_' of 'Amp' failed." out.txt
done

# The temporary setup never reaches the project.
printf 'setup-list Amp\n' > list.txt
"$host" design all.tvproj list.txt > out.txt 2>&1
check "no temporary setup kept" bash -c '! grep -q "_bias_" out.txt'
finish
