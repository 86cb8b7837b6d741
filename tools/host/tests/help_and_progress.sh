#!/usr/bin/env bash
# What a terminal user expects of the host: without arguments a short list of the commands and
# status 2; `help COMMAND` and `COMMAND --help` a command's usage; `help design` every step a
# design script accepts, grouped (each step of the list is run once to show that it is served,
# and a step outside the list is refused with the nearest name); an unknown command names the
# nearest one when it is close. A run's progress is whole lines in a file and one line rewritten
# on a terminal.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
samples="$here/../samples"
. "$here/lib/check.sh"
enter_work_dir

"$host" > out.txt 2> err.txt
check "no arguments: status 2" test $? -eq 2
check "no arguments: a short list" test "$(wc -l < err.txt)" -lt 30
for c in analyze report design netlist result engine help; do
  check "listed: $c" grep -qE "^  $c +[^ ]" err.txt
done

"$host" help report > out.txt 2> err.txt
check "help report" test $? -eq 0
check "help report: its usage" grep -q "^  report <project> <design> <setup>" out.txt
"$host" analyze --help > out.txt 2> err.txt
check "analyze --help" grep -q "^  analyze <project> <design>" out.txt
check "analyze --help: nothing else" bash -c '! grep -q "^  report " out.txt'
"$host" nosuch > out.txt 2> err.txt
check "unknown command: status 2" test $? -eq 2
check "unknown command: told, with no far-off suggestion" test "$(cat err.txt)" = "tarvic-host: unknown command 'nosuch'"
"$host" reprot a b c > out.txt 2> err.txt
check "a slip: the nearest command" grep -q "did you mean 'report'" err.txt
"$host" help nosuch > out.txt 2> err.txt
check "help on an unknown command: status 2" test $? -eq 2

"$host" help design > steps.txt 2> err.txt
check "help design" test $? -eq 0
check "help design: grouped" grep -q "^Analysis setups:$" steps.txt
check "help design: a step with its words" grep -q "^  add-transient D NAME \[STEP STOP...\]$" steps.txt
# Every step of the list is served: run alone it may be refused for its arguments, never as
# unknown or as not served.
sed -n '/^steps/,$ s/^  \([a-z][a-z0-9-]*\).*/\1/p' steps.txt > names.txt
check "help design: many steps" test "$(wc -l < names.txt)" -gt 100
# The steps run in one script, each alone on its line marked as one that must be refused; a
# line that fails (a step taken without arguments, the mark itself) ends that script, and the
# rest run in the next.
unserved="" from=1 runs=0
while [ "$from" -le "$(wc -l < names.txt)" ] && [ "$runs" -lt 50 ]; do
  runs=$((runs + 1))
  sed -n "$from,\$ s/^/refused /p" names.txt > s.txt
  "$host" design p.tvproj s.txt > o.txt 2> e.txt < /dev/null
  rc=$?
  unserved="$unserved$(cat o.txt e.txt | grep -oE "unknown step '[^']*'|the step '[^']*' is not served here" | sed 's/^/ /')"
  [ "$rc" -eq 0 ] && break
  line=$(sed -n 's/^tarvic-host: s.txt:\([0-9]*\): .*/\1/p' e.txt)
  if [ -z "$line" ]; then unserved="$unserved (the script stopped: $(tail -1 e.txt))"; break; fi
  from=$((from + line))
done
check "every listed step is served:$unserved" test -z "$unserved"
check "the steps ran in a few scripts" test "$runs" -lt 50
printf 'new-design Amp\nadd-tempreature Amp T 25\n' > s.txt
"$host" design p2.tvproj s.txt > o.txt 2>&1
check "an unknown step: refused" test $? -ne 0
check "an unknown step: the nearest named" grep -q "unknown step 'add-tempreature' (did you mean 'add-temperature'?)" o.txt

# Progress of a run in a file: whole lines, no carriage return, one progress text a line.
cp "$samples/sample.tvproj" s.tvproj
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > run.txt 2>&1
check "analysed" test $? -eq 0
check "no carriage return in a file" bash -c "! grep -q $'\r' run.txt"
check "progress lines written" grep -q "\] 100%" run.txt
check "no line with two progress texts" bash -c "! grep -qE '%.*\] [0-9]+%' run.txt"
check "the run's end" grep -q ": ended$" run.txt
# On a terminal the line is rewritten in place.
if command -v script > /dev/null; then
  cp "$samples/sample.tvproj" t.tvproj
  script -qec "'$host' analyze t.tvproj LowNoiseAmp LinearFrequency --engine-script '$samples/low-noise-amp.job'" /dev/null > tty.txt 2>&1 < /dev/null
  check "on a terminal: rewritten in place" grep -q $'\r' tty.txt
fi
finish
