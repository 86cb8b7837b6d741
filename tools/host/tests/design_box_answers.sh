#!/usr/bin/env bash
# The answer a design step gives for a message box is for that step's boxes only: one no box
# asked for is dropped at the step's end (the step goes on and says so), never answering a
# later step's box. A script played in one run keeps what it keeps played a step a run.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

steps=(
  "port-add-source LowNoiseAmp Port1 vssin Drive"
  "port-item-delete LowNoiseAmp Port2 yes"   # Port2 has no source: no box asks
  "port-item-delete LowNoiseAmp Port1 no"    # the box asks; the answer is this step's "no"
  "save"
)
cp "$here/../samples/sample.tvproj" one.tvproj
cp "$here/../samples/sample.tvproj" each.tvproj
printf '%s\n' "${steps[@]}" > one.txt
"$host" design one.tvproj one.txt > one.out 2> one.err
check "one run succeeds" test $? -eq 0
for step in "${steps[@]}"; do
  printf '%s\nsave\n' "$step" > each.txt
  "$host" design each.tvproj each.txt >> each.out 2>> each.err || echo "exit $?: $step" >> each.err
done
check "a step a run succeeds" test ! -s each.err
check "the unasked answer is dropped" grep -qx "  unasked: 1 answer dropped, no box asked for it" one.out
check "Port1's box took its own no" holds one.out $'  asked: Deleting a port will delete all port sources as well.  Are you sure?\nitem \'Port1\' kept\n'
check "Port2 deleted" grep -qx "item 'Port2' deleted" one.out

for p in one each; do
  printf 'ports LowNoiseAmp\n' > list.txt
  "$host" design $p.tvproj list.txt > $p.ports 2> $p.ports.err
  check "$p: Port1 kept with its source" grep -q "^Port1: .*source Drive" $p.ports
  check "$p: Port2 gone" bash -c "! grep -q '^Port2:' $p.ports"
done
check "one run keeps what a step a run keeps" cmp -s one.ports each.ports

# An answer a box took is not dropped: the same delete on yes removes Port1.
printf 'port-item-delete LowNoiseAmp Port1 yes\nsave\n' > yes.txt
"$host" design one.tvproj yes.txt > yes.out 2> yes.err
check "yes deletes" grep -qx "item 'Port1' deleted" yes.out
check "nothing dropped when the box asks" bash -c "! grep -q unasked yes.out"
finish
