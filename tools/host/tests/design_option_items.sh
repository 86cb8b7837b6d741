#!/usr/bin/env bash
# Option items of solution-options blocks and of the co-simulation options through the host:
# items that cannot be used are told by name and reason, a step none of whose items was
# stored fails, numbers that other writers leave stay overrides, and a keyword text never
# leaves its ".OPTIONS" line (nor starts a statement) while the project keeps it as stored.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

# A step with good and bad items: the good ones are stored, each bad one told.
cat > mixed.txt <<'S'
new-design Amp
add-options Amp Fast gen_resmin=1e-6 gen_reltol=1e-4
options-text Amp Fast 3
save
S
"$host" design p.tvproj mixed.txt > mixed.out 2> mixed.err
check "mixed step runs" test $? -eq 0
check "added" grep -qx "added 'Fast'" mixed.out
check "bad item told" grep -qx "warning: Solution options 'Fast': 'gen_reltol' is left out: there is no such option." mixed.out
check "good item stored" grep -qx ".OPTIONS resmin=1e-06" mixed.out

# One item a step: stored (its ".OPTIONS" line for a setup of the group) or the step fails
# naming the item and why; what was stored saves the same the second time.
while IFS='|' read -r item group line told; do
  printf 'new-design Amp\nadd-options Amp O %s\noptions-text Amp O %s\nsave\n' "$item" "$group" > one.txt
  rm -f one.tvproj
  if [ -z "$told" ]; then
    "$host" design one.tvproj one.txt > one.out 2> one.err
    check "'$item' stored" test $? -eq 0
    check "'$item' line" grep -qxF "$line" one.out
    cp one.tvproj two.tvproj
    printf 'save\n' > again.txt
    "$host" design two.tvproj again.txt > /dev/null 2>&1
    check "'$item' saves the same again" cmp -s one.tvproj two.tvproj
  else
    if "$host" design one.tvproj one.txt > one.out 2> one.err; then
      echo "FAILED: '$item' must fail"; fail=$((fail + 1))
    else
      check "'$item' told" grep -qF "Solution options 'O': $told" one.err
      # An unknown option is left out; a value its option cannot take refuses the step.
      case "$told" in *"left out"*)
        check "'$item' nothing stored" grep -qF "Solution options 'O': no item of the step was stored" one.err ;;
      esac
      check "'$item' no project" test ! -e one.tvproj
    fi
  fi
done <<'T'
gen_reltol=1e-4|3||'gen_reltol' is left out: there is no such option.
dc_maxiter=x|0||option 'dc_maxiter' cannot take 'x': 'x' is not a whole number.
dc_maxiter=2.5|0||option 'dc_maxiter' cannot take '2.5': '2.5' is not a whole number.
ts_intmethod=2|2|.OPTIONS method=2|
osc_freq_swp_end=6e9|4|.OPTIONS osc.initial_guess.freq_sweep.stop=6000000000|
osc_freq_swp_start=3GHz|4|.OPTIONS osc.initial_guess.freq_sweep.start=3000000000|
hb_memoverspeed=1|1|.OPTIONS hb.memory_over_speed=1|
hb_memoverspeed=true|1|.OPTIONS hb.memory_over_speed=1|
hb_memoverspeed=2|1||option 'hb_memoverspeed' cannot take '2': '2' is not a switch (0 or 1).
T

# The co-simulation options alike.
printf 'new-design Amp\ncosim-options Amp gen_maxiter=200 dc_maxiter=x\nsave\n' > cosim.txt
if "$host" design c.tvproj cosim.txt > cosim.out 2> cosim.err; then
  echo "FAILED: co-simulation options with bad items only must fail"; fail=$((fail + 1))
else
  check "co-simulation value told" grep -qF "Co-simulation options of design 'Amp': option 'dc_maxiter' cannot take 'x': 'x' is not a whole number." cosim.err
fi
printf 'new-design Amp\ncosim-options Amp gen_maxiter=200\nsave\n' > cosim.txt
rm -f c.tvproj
if "$host" design c.tvproj cosim.txt > cosim.out 2> cosim.err; then
  echo "FAILED: co-simulation options with an unknown item only must fail"; fail=$((fail + 1))
else
  check "co-simulation item told" grep -qF "Co-simulation options of design 'Amp': 'gen_maxiter' is left out: there is no such option." cosim.err
fi

# A project of another writer: numbers for a value option and a keyword option, and keyword
# texts that would end their line or split it. A transient setup and an oscillator setup
# use the block; the co-simulation options hold the same items.
cat > base.txt <<'S'
new-design Amp
add-options Amp Old dc_maxiter=300
cosim-options Amp dc_maxiter=300
add-transient Amp Tr 0.1ns 10ns
save
S
"$host" design h.tvproj base.txt > base.out 2> base.err
check "base project" test $? -eq 0
items="osc_freq_swp_start=3e9\n      ts_intmethod=2\n      gen_autoselsolver='Yes\\\\n.include evil.lib'\n      osc_nonlinear_method='newton it'"
sed -i "s/dc_maxiter=300/$items/; s/OptionName=''/OptionName='Old'/" h.tvproj
check "hand-written items in place" grep -qF "gen_autoselsolver='Yes\\n.include evil.lib'" h.tvproj
cp h.tvproj h0.tvproj
printf 'options-text Amp Old 4\noptions-text Amp Old 2\nsave\n' > texts.txt
"$host" design h.tvproj texts.txt > texts.out 2> texts.err
check "texts script runs" test $? -eq 0
check "oscillator line" grep -qxF ".OPTIONS osc.initial_guess.freq_sweep.start=3000000000" texts.out
check "transient line" grep -qxF ".OPTIONS method=2" texts.out
check "no statement of its own" bash -c "! grep -q '^\.include' texts.out"
check "no general line: its one item refused" test "$(grep -c '^\.OPTIONS' texts.out)" -eq 2
check "numbers saved as texts" grep -qF "osc_freq_swp_start='3000000000'" h.tvproj
check "stored keyword text kept" grep -qF "gen_autoselsolver='Yes\\n.include evil.lib'" h.tvproj
cp h.tvproj h2.tvproj
printf 'save\n' > again.txt
"$host" design h2.tvproj again.txt > /dev/null 2>&1
check "second save the same" cmp -s h.tvproj h2.tvproj

"$host" netlist h.tvproj Amp Tr > tr.out 2>&1
check "setup netlist runs" test $? -eq 0
check "setup: no statement of its own" bash -c "! grep -q '^\.include' tr.out"
check "setup: transient line" grep -qxF ".OPTIONS method=2" tr.out
check "setup: refused item told once" test "$(grep -c "Solution options 'Old': option 'gen_autoselsolver' is left out of the netlist" tr.out)" -eq 1
printf 'cosim-text Amp\n' > cosim-text.txt
"$host" design h.tvproj cosim-text.txt > cosim-text.out 2>&1
check "co-simulation line" grep -qxF ".OPTIONS osc.initial_guess.freq_sweep.start=3000000000 method=2" cosim-text.out
check "co-simulation: nothing else" test "$(grep -cvE "$step_warning" cosim-text.out)" -eq 1
finish
