# Sourced by the host's shell tests run_results_fit_tone_setups.sh and
# run_results_fit_other_setups.sh with $host set; each runs the rows of the kinds its pattern
# $kinds_run matches, in a work folder of its own, and then calls finish.
#
# A run's result replaces the earlier one only when it fits its setup, for every kind of setup
# the host can add (the add-... steps of 'tarvic-host help design' under "Analysis setups:",
# read when the test runs; a kind without a row below fails the test). Each kind's setup gets a
# sweep, is analysed once with a good result, whose report gives curves, then with one result
# per way a result can miss it: another analysis kind, another analysis name, another port
# (network analyses), a point of the setup's sweep missing, another tone (tones the engine does
# not find), fewer harmonics (kinds with tones), an infinite value, data the reports cannot
# read (a voltage the file names without values), a file cut short, the reported quantity
# missing (a voltage of a net the design does not have in place of its own), and for
# the time-domain kinds times that stop short, run long with a coarser step, start late or
# step coarser than the setup. Each of those runs fails
# with message 24002 naming the file and what does not fit, and leaves the project and every
# result file as they were; a good run after them puts its result in place.
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$lib/check.sh"
. "$lib/refused_run.sh"
samples="$(cd "$lib/../../samples" && pwd)"
enter_work_dir

# kind | setup | add-... arguments | analysis | the setup's sweeps as stored (VAR=DATA, '&'
# between them) | the good job's lines (';' between them; the value line last) | a quantity
# of its report and the report's domain | what the setup asks of the tones: "fixed" its tone
# (1 GHz) with 3 harmonics, "found" 3 harmonics of the tone the engine finds (an
# oscillator's, 1.5 GHz here), nothing for a kind without tones or a resonant-frequency
# search (the probe current over its spectrum).
pin='sweep Pin values 0 5'
hb="$pin;tone 1e9 3;voltage out harmonic 1 complex linear 0.5 0.1"
env="$pin;tone 1e9 3;times linear 0 1e-6 11;voltage out harmonic 1 complex linear 0.5 0.1"
osc="$pin;tone 1.5e9 3;oscillation 1.5e9;voltage out harmonic 1 complex linear 0.5 0.1"
tv="$pin;frequencies linear 1e6 3e6 3;tone 1e9 3;output-probe RPort2;voltage out harmonic 1 complex linear 0.5 0.1"
rows="$(cat <<ROWS
hb1tone|H1|3 1GHz|HB|Pin=0,5|$hb|V(out) 2|fixed
hbntone|HN|1GHz 3|HB|Pin=0,5|$hb|V(out)<F1> 3|fixed
envelope|EN|1GHz 3 1us 0.1us|ENVELOPE|Pin=0,5|$env|V(out)<F1> 55808|fixed
tvnoise|TV|1GHz 3|TV_NOISE|F=LINC 1MHz 3MHz 3&Pin=0,5|$tv|V(out) 2|fixed
pxf|PX|1GHz 3|PXF|F=LINC 1MHz 3MHz 3&Pin=0,5|$tv|V(out) 1|fixed
dc|DC||DC|Pin=0,5|$pin;voltage out real linear 0.5 0.1|V(out) 3
transient|TR|1ns 10ns|TRAN|Pin=0,5|$pin;times linear 0 1e-8 11;voltage out real linear 0.5 0.1|V(out) 1
lna|LN|LNA|LNA|F=LINC 1GHz 3GHz 3|frequencies linear 1e9 3e9 3;port Port1 50;port Port2 75;s 1 1 constant 0.2 0;s 2 1 pole 4 3e9;voltage out complex constant 0.5 0.1|S(Port2,Port1) 3
osc|OS|3 1GHz|OSC|Pin=0,5|$osc|V(out) 2|found
osc-ntone|ON|1GHz 3|OSC|Pin=0,5|$osc|V(out)<F1> 3|found
osc-search|OR|1GHz 2GHz 10 1GHz 3|OSC|Pin=0,5|$osc|V(out) 1
ROWS
)"

# The kinds the host offers, each with its row.
"$host" help design > help.txt
kinds=$(sed -n '/^Analysis setups:$/,/^$/p' help.txt | sed -n 's/^  add-\([a-z0-9-]*\) .*/\1/p')
check "the setup kinds listed" test -n "$kinds"
for kind in $kinds; do
  check "a row for the setup kind $kind" grep -q "^$kind|" <<< "$rows"
done

# The sample amplifier with a setup of every kind, each with its sweep.
cp "$samples/sample.tvproj" s.tvproj
while IFS='|' read -r kind setup args _; do
  echo "add-$kind LowNoiseAmp $setup $args"
done <<< "$rows" > add.txt
echo save >> add.txt
"$host" design s.tvproj add.txt > out.txt 2> err.txt
check "the setups added" test $? -eq 0
while IFS='|' read -r _ setup _ _ sweeps _; do
  tr '&' '\n' <<< "$sweeps" | sed -n "s/^\([^=]*\)=\(.*\)/$setup|\1|\2/p"
done <<< "$rows" > sweeps.txt
awk -F'|' 'NR == FNR { sweep[$1] = sweep[$1] sprintf("{ \x27SweepDefinition\x27\nVariable=\x27%s\x27\nData=\x27%s\x27\n} \x27SweepDefinition\x27\n", $2, $3); next }
  { print }
  match($0, /^[\t ]*Name=\x27[^\x27]*\x27$/) {
    name = $0; sub(/^[\t ]*Name=\x27/, "", name); sub(/\x27$/, "", name)
    if (name in sweep) printf "%s", sweep[name]
  }' sweeps.txt s.tvproj > swept.tvproj
mv swept.tvproj s.tvproj

# A job writing one analysis: job "TYPE [NAME]" "LINE;LINE...".
job() {
  printf 'result\n  analysis %s\n' "$1"
  tr ';' '\n' <<< "$2" | sed 's/^/  /'
  printf 'end\ndone 0\n'
}
while IFS='|' read -r kind setup args analysis sweeps lines report tones; do
  [[ "$kind" =~ ^($kinds_run)$ ]] || continue
  last="${lines##*;}"
  job "$analysis" "$lines" > good.job
  "$host" analyze s.tvproj LowNoiseAmp "$setup" --engine-script "$PWD/good.job" > out.txt 2> err.txt
  check "$kind: the good run succeeds" test $? -eq 0
  check "$kind: the good run saved" grep -qx "project saved: s.tvproj" out.txt
  check "$kind: no error shown" bash -c '! grep -q "^error:\|Assertion failed" out.txt err.txt'
  snapshot_results s s.before
  # Its report gives curves.
  "$host" report s.tvproj LowNoiseAmp "$setup" "${report% *}" --domain "${report##* }" > report.txt 2>&1
  check "$kind: the report of the good result succeeds" test $? -eq 0
  check "$kind: the report has curves" grep -q "^trace 1: .*, [1-9][0-9]* curve(s)$" report.txt
  check "$kind: the report's curves have values" grep -q "^curve ${report% *}.* ([1-9][0-9]* points)$" report.txt
  check "$kind: the report shows no error" bash -c '! grep -q "error\|Assertion" report.txt'

  cases=()
  other=DC; test "$analysis" = DC && other=TRAN
  job "$other $analysis" "voltage out real constant 1$(test "$other" = TRAN && echo ';times values 0 1e-9')" > kind.job
  cases+=("another kind|kind.job|its analysis $analysis is a $other analysis, not the $analysis analysis the setup asks for\.$")
  job "$analysis Other" "$lines" > name.job
  cases+=("another name|name.job|it holds analysis Other, the setup reads $analysis\.$")
  if [[ "$lines" == *"port Port2"* ]]; then
    job "$analysis" "${lines/port Port2/port Port3}" > ports.job
    cases+=("another port|ports.job|it holds ports Port1, Port3, the design has Port1, Port2\.$")
  fi
  if [[ "$sweeps" == *F=* ]]; then
    job "$analysis" "$(sed 's/frequencies linear \([^ ]*\) \([^ ]*\) 3;/frequencies linear \1 \2 2;/' <<< "$lines")" > sweep.job
    cases+=("a sweep point missing|sweep.job|its sweep of F lacks 1 of the setup's 3 points, the first at 2 [MG]Hz\.$")
  elif [[ "$sweeps" == *Pin=* ]]; then
    job "$analysis" "${lines/$pin/sweep Pin values 0 4}" > sweep.job
    cases+=("a sweep point missing|sweep.job|its sweep of Pin lacks 1 of the setup's 2 points, the first at 5\.$")
  fi
  if [ "$tones" = fixed ]; then
    job "$analysis" "${lines/tone 1e9 3/tone 5e9 3}" > tone.job
    cases+=("another tone|tone.job|its tone 1 is 5 GHz, the setup's is 1 GHz\.$")
  fi
  if [ -n "$tones" ]; then
    job "$analysis" "$(sed 's/tone \([^ ]*\) 3/tone \1 1/' <<< "$lines")" > order.job
    cases+=("fewer harmonics|order.job|it holds the harmonics of tone 1 up to 1, the setup asks for 3\.$")
  fi
  job "$analysis" "${lines%;*};$(sed 's/\(constant\|linear\|pole\) .*/linear 1e308 1e308/' <<< "$last")" > value.job
  cases+=("an infinite value|value.job|its $analysis analysis $analysis holds an infinite value.*\.$")
  job "$analysis" "$lines;voltage in complex none" > unread.job
  cases+=("unreadable data|unread.job|its $analysis analysis $analysis gives no values of [^ ]*in[^ ]* in the domain .*\.$")
  { grep -v '^done' good.job; printf 'truncate 100\ndone 0\n'; } > cut.job
  cases+=("a file cut short|cut.job|.")
  # (A network's reported parameters come with its ports: the case of another port.)
  if [[ "$report" != S\(* ]]; then
    job "$analysis" "${lines//voltage out/voltage other}" > quantity.job
    cases+=("without the reported quantity|quantity.job|its $analysis analysis $analysis holds none of the quantities the setup's outputs offer (.*V(out).*)\.$")
  fi
  if [[ "$lines" == *"times linear 0 "* ]]; then
    # The setup's span: from 0 to STOP in 10 steps.
    stop=$(sed -n 's/.*times linear 0 \([^ ;]*\) 11.*/\1/p' <<< "$lines")
    span() { sed "s/times linear 0 $stop 11/times linear $1/" <<< "$lines"; }
    seconds() { awk -v t="$1" 'BEGIN { split("s ms us ns ps", u, " "); s = 1; for (i = 1; i < 5 && t < 0.999999 * s; i++) s /= 1000; printf "%g %s", t / s, u[i] }'; }
    half=$(awk -v s="$stop" 'BEGIN { printf "%g", s / 2 }')
    job "$analysis" "$(span "0 $half 6")" > short.job
    cases+=("times that stop short|short.job|its times run from 0 s to $(seconds "$half"), the setup's from 0 s to $(seconds "$stop") (")
    job "$analysis" "$(span "0 $(awk -v s="$stop" 'BEGIN { printf "%g", s * 10 }') 11")" > long.job
    cases+=("longer times with a coarser step|long.job|its time step reaches $(seconds "$stop"), the setup's is $(seconds "$(awk -v s="$stop" 'BEGIN { printf "%g", s / 10 }')") (")
    job "$analysis" "$(span "$half $stop 6")" > late.job
    cases+=("times that start late|late.job|its times run from $(seconds "$half") to $(seconds "$stop"), the setup's from 0 s to $(seconds "$stop") (")
    job "$analysis" "$(span "0 $stop 3")" > coarse.job
    cases+=("a coarser step|coarse.job|its time step reaches $(seconds "$half"), the setup's is $(seconds "$(awk -v s="$stop" 'BEGIN { printf "%g", s / 10 }')") (")
  fi
  for c in "${cases[@]}"; do
    IFS='|' read -r what file problem <<< "$c"
    check_refused_run "$kind, $what" s LowNoiseAmp "$setup" "$PWD/$file" "$problem"
  done

  # A good run after them puts its result in place; for a time-domain kind over a finer step
  # the engine chose and a longer span.
  again="${lines%;*};${last/0.5/0.25}"
  [ -n "${stop:-}" ] && again="$(sed "s/times linear 0 $stop 11/times linear 0 $(awk -v s="$stop" 'BEGIN { printf "%g", s * 2 }') 41/" <<< "$again")"
  stop=""
  job "$analysis" "$again" > again.job
  "$host" analyze s.tvproj LowNoiseAmp "$setup" --engine-script "$PWD/again.job" > out.txt 2> err.txt
  check "$kind: a good run after succeeds" test $? -eq 0
  snapshot_results s after.txt
  check "$kind: a good run after puts its result in place" bash -c '! cmp -s s.before after.txt'
done <<< "$rows"
