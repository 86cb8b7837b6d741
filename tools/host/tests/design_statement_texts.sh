#!/usr/bin/env bash
# Stored setup texts that would start a statement of their own: a project holding them opens,
# the netlist of those setups is refused with the field named (browsed or run, no engine
# started), the other setups run as before, a save keeps the texts byte for byte, and the
# host's steps refuse such a text at once.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > base.txt <<'S'
new-design D
design-variable D fr 1GHz
add-transient D Tr 0.1ns 10ns
add-hb1tone D HBx 5 fr Shooting Yes
add-transient D Ok 1ns 5ns
save
S
"$host" design p.tvproj base.txt > base.out 2> base.err
check "base project" test $? -eq 0
sed -i "s/TransientData('0.1ns', '10ns')/TransientData('0.1ns\\\\n.include evil1', '10ns')/; s/'Shooting', 'Yes'/'Shooting\\\\n.include evil2', 'Yes\\\\n.include evil3'/" p.tvproj
check "texts in place" grep -qF "TransientData('0.1ns\\n.include evil1', '10ns')" p.tvproj
check "texts in place" grep -qF "'Shooting\\n.include evil2', 'Yes\\n.include evil3'" p.tvproj

for setup in Tr HBx; do
  printf 'setup-netlist D %s\n' "$setup" > net.txt
  if "$host" design p.tvproj net.txt > net.out 2> net.err; then
    echo "FAILED: the netlist of $setup must be refused"; fail=$((fail + 1))
  else
    check "$setup: error names design and setup" grep -qF "Design 'D', setup '$setup': the " net.err
    check "$setup: no statement of its own" bash -c "! grep -q '^\.include' net.out"
  fi
  if "$host" netlist p.tvproj D "$setup" > whole.out 2>&1; then
    echo "FAILED: the netlist command of $setup must fail"; fail=$((fail + 1))
  else
    check "$setup: netlist command tells why" grep -qF "setup '$setup': the " whole.out
    check "$setup: netlist command writes no statement of its own" bash -c "! grep -q '^\.include' whole.out"
  fi
done
printf 'setup-netlist D Tr\n' > tr.txt
"$host" design p.tvproj tr.txt > /dev/null 2> tr.err
check "transient: the step field" grep -qF "setup 'Tr': the step text cannot be written into the statement: its text holds a line break" tr.err
printf 'setup-netlist D HBx\n' > hb.txt
"$host" design p.tvproj hb.txt > /dev/null 2> hb.err
check "one tone: the method field" grep -qF "setup 'HBx': the method text cannot be written into the statement" hb.err

# The other setup as before.
printf 'setup-netlist D Ok\n' > ok.txt
"$host" design p.tvproj ok.txt > ok.out 2> ok.err
check "other setup's netlist" grep -qx ".TRAN 1ns 5ns" ok.out

# A run of the refused setup fails without an engine; the other one runs.
printf 'result\n  analysis TRAN\n  times linear 0 5e-9 6\n  voltage out real constant 1\nend\ndone 0\n' > ok.job
if "$host" --engine-script ok.job analyze p.tvproj D Tr > run.out 2> run.err; then
  echo "FAILED: a run of Tr must fail"; fail=$((fail + 1))
else
  check "run: error names the field" grep -qF "setup 'Tr': the step text cannot be written" run.out run.err -h
  check "run: no simulation completed" bash -c "! grep -q 'completed' run.out"
fi
check "run: no engine log" bash -c "! find . -name '*.cir.log' | grep -q ."
"$host" --engine-script ok.job analyze p.tvproj D Ok > okrun.out 2> okrun.err
check "other setup runs" grep -qx "run 1 succeeded" okrun.out

# Saved again, the texts are as they were.
cp p.tvproj q.tvproj
printf 'save\n' > save.txt
"$host" design q.tvproj save.txt > /dev/null 2>&1
"$host" design q.tvproj save.txt > /dev/null 2>&1
check "stored texts kept" grep -qF "TransientData('0.1ns\\n.include evil1', '10ns')" q.tvproj
check "stored texts kept" grep -qF "'Shooting\\n.include evil2', 'Yes\\n.include evil3'" q.tvproj
cp q.tvproj r.tvproj
"$host" design r.tvproj save.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj

# Steps given such a text (a tab, a carriage return, a blank) fail at once, the project as it was.
tab=$(printf '\t'); cr=$(printf '\r')
for step in "add-transient D T2 '0.1ns${tab}x' 10ns" "edit-transient D Ok Ok '1ns${cr}x' 5ns" \
            "add-hb1tone D H2 5 fr 'HB x' Yes"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' names the field" grep -qE "the (step|method) text cannot be written" err.txt
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
finish
