#!/usr/bin/env bash
# A resonant-frequency search set up through the setup wizard and run from its page on the
# stand-in engine, whose job writes an oscillator analysis (the probe current over its
# spectrum): the oscillation plot shows the run's report and, with "Add Report to Project
# Tree" ticked, Finish adds it to the design's reports, which the project keeps. Editing the
# search runs the wizard's copy under its own name and leaves the setups as they were;
# running twice adds only the second report; a failed run says so and offers no report.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > search.job <<'J'
progress 0.5 "Searching"
result
  analysis OSC
  tone 1.5e9 3
  oscillation 1.5e9
  spectrum linear 1e9 2e9 3
  probe values -1 -2  -2 0  -3 2
end
done 0
J

cat > new.txt <<'S'
new-design Osc
resonant-search Osc 'select 3007=Oscillator Resonant Frequency Search; text 3009=Search; click 12324; text 1265=1; select 1262=GHz; text 1260=2; select 1263=GHz; text 1261=11; click 1375; check 1374=1; click 12325' 'dialog 342: click 8'
save
S
"$host" --engine-script search.job design p.tvproj new.txt > out.txt 2> err.txt
check "new search: runs" test $? -eq 0
check "new search: the plot shows the run's report, Finish ends the wizard" \
  holds out.txt $'  oscillation plot shown: Oscillator Design Analysis\nadded \'Search\'\n  dialog 342 OK\n  dialog 3010 Finish\n'
check "new search: run under its own name" \
  grep -qx "    message: info 0/0: Run 1: simulation of setup 'Search' of 'Osc' completed." out.txt
check "new search: no box" bash -c '! grep -q "box:" out.txt'
check "new search: the report added" grep -qx "  report added for 'Osc':" out.txt
check "new search: the report's settings" \
  holds out.txt $'\tReportType=0\n\tDisplayType=1\n\tTitle=\'Oscillation Plot\'\n\tDomain=55802\n'
check "new search: two traces of the probe current over the spectrum" \
  test "$(grep -A1 "{ 'TraceComponent'" out.txt | grep -c "Name='Spectrum'")" -eq 2
check "new search: real and imaginary part" \
  holds out.txt $'\t\t\t\tName=\'I(Probe)\'\n\t\t\t\tPage=0\n\t\t\t\tFuncID=26\n'
check "new search: imaginary part" \
  holds out.txt $'\t\t\t\tName=\'I(Probe)\'\n\t\t\t\tPage=0\n\t\t\t\tFuncID=17\n'
check "new search: the project keeps the report" \
  holds p.tvproj $'\t\t\tInstanceName=\'Osc\'\n\t\t\t{ \'Report2D\'\n\t\t\t\thasWindowBeenOpened=0\n\t\t\t\tReportType=0\n\t\t\t\tDisplayType=1\n\t\t\t\tTitle=\'Oscillation Plot\'\n'
check "new search: the setup keeps its range and the ticked box" \
  grep -q "OscResonantFrequencyData(11, '1GHz', '2GHz', true)" p.tvproj

# Edited and run twice with the box ticked: the copy runs as "_Search_simonly", one report
# (the second) is added, and the design holds the one setup Search.
cat > edit.txt <<'S'
resonant-search-edit Osc Search 'click 1375; click 1375; click 12325' 'dialog 342: click 8' 'dialog 342: click 8'
setup-list Osc
save
S
"$host" --engine-script search.job design p.tvproj edit.txt > out.txt 2> err.txt
check "edit: runs" test $? -eq 0
check "edit: two runs of the copy under its own name" \
  holds out.txt $'  dialog 342 OK\n  dialog 342 OK\n  dialog 3010 Finish\n    message: info 0/0: Run 1: simulation of setup \'_Search_simonly\' of \'Osc\' completed.\n    message: info 0/0: Run 2: simulation of setup \'_Search_simonly\' of \'Osc\' completed.\n'
check "edit: one report added" test "$(grep -c "report added" out.txt)" -eq 1
check "edit: the setups as they were" grep -q "^SimSetup 'Search': .OPTIONS osc.initial_guess=freq_sweep" out.txt
check "edit: no copy left" bash -c '! grep -q "_simonly" p.tvproj'
check "edit: the project keeps both reports" test "$(grep -c "Title='Oscillation Plot'" p.tvproj)" -eq 2

# Without a job script the engine does not simulate: the run fails and says so, the box
# stays off, unticking it is refused, and Finish adds nothing.
printf '%s\n' "resonant-search-edit Osc Search 'click 1375; check 1374=0; click 12325'" > fail.txt
"$host" design p.tvproj fail.txt > out.txt 2> err.txt
check "failure: the failed run fails the step" test $? -eq 1
check "failure: the box refuses the tick, the failure is said" \
  holds out.txt $'  dialog 3010 Finish\n    problem: control 1374 did not take the action\n    box: Simulation failed. Failed to create Oscillation report.\n'
check "failure: the run's error shown" \
  grep -qx "    message: error 0/0: Run 1: simulation of setup '_Search_simonly' of 'Osc' failed." out.txt
check "failure: no report added" bash -c '! grep -q "report added" out.txt'

# Cancelled after a run with the box ticked: the page's report goes with the wizard.
printf '%s\n' "resonant-search-edit Osc Search 'click 1375; click 2' 'dialog 342: click 8'" > cancel.txt
"$host" --engine-script search.job design p.tvproj cancel.txt > out.txt 2> err.txt
check "cancel: runs" test $? -eq 0
check "cancel: the plot shown, the wizard cancelled" holds out.txt $'cancelled\n  dialog 342 OK\n  dialog 3010 Cancel\n'
check "cancel: no report added" bash -c '! grep -q "report added" out.txt'

# A start typed as a time is refused; the setup keeps its range, and its options line
# stays as it was.
cat > kinds.txt <<'S'
resonant-search-edit Osc Search 'text 1265=5ns; click 12325; click 2'
setup-list Osc
save
S
"$host" design p.tvproj kinds.txt > out.txt 2> err.txt
check "kinds: runs" test $? -eq 0
check "kinds: a start in ns refused" holds out.txt $'  dialog 3010 Cancel\n    box: Invalid unit type.\n'
check "kinds: the range kept" grep -q "OscResonantFrequencyData(11, '1GHz', '2GHz', true)" p.tvproj
check "kinds: the options line as before" \
  grep -q "^SimSetup 'Search': .OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=1000000000 " out.txt

# Finish on the pages as they opened: the step edits nothing, while the plot's watcher looks on.
printf '%s\n' "resonant-search-edit Osc Search 'click 12325'" > still.txt
"$host" design p.tvproj still.txt > out.txt 2> err.txt
check "untouched: runs" test $? -eq 0
check "untouched: nothing edited" holds out.txt $'unchanged \'Search\'\n  dialog 3010 Finish\n'

printf 'resonant-search Osc\n' > bad.txt
"$host" design p.tvproj bad.txt > out.txt 2> err.txt
check "no UI script refused" grep -q "resonant-search: expected UI scripts" err.txt
finish
