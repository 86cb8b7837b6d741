#!/usr/bin/env bash
# The report step checks its settings before it makes a report: a missing y, a type or a
# domain that is none, a domain the setup's solution does not have (a sweep domain of a setup
# that sweeps nothing), a report type its setup does not serve, quantities the report type
# does not show, a quantity the solution does not offer, and a report whose traces get no
# value are refused with the setting named;
# no report is stored and the project file stays as it was. Left out, x is the domain's first
# axis, and the step says so. No row shows a check of the program, and a later analysis of
# the harmonic-balance setup shows none either.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
samples="$here/../samples"
. "$here/lib/check.sh"
enter_work_dir

cp "$samples/sample.tvproj" p.tvproj
"$host" analyze p.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > solved.txt 2>&1
printf 'add-hb1tone LowNoiseAmp H1 3 1GHz\nadd-transient LowNoiseAmp TR 1ns 10ns\nadd-envelope LowNoiseAmp ENV 1GHz 3 10ns 1ns\nsave\n' > setups.txt
"$host" design p.tvproj setups.txt >> solved.txt 2>&1
printf 'result\nanalysis HB\ntone 1e9 3\nvoltage out harmonic 1 complex constant 1 0\nvoltage in harmonic 1 complex constant 0.5 0\nend\ndone 0\n' > hb.job
printf 'result\n  analysis TRAN\n  times linear 0 1e-8 11\n  voltage out real constant 1\n  voltage in real constant 0.5\n  voltage extra real constant 2\nend\ndone 0\n' > tr.job
"$host" analyze p.tvproj LowNoiseAmp H1 --engine-script "$PWD/hb.job" >> solved.txt 2>&1
printf 'result\n  analysis ENVELOPE\n  tone 1e9 3\n  times linear 0 1e-8 11\n  voltage out harmonic 1 complex constant 1 0.5\n  voltage in harmonic 1 complex constant 0.5 0\nend\ndone 0\n' > env.job
"$host" analyze p.tvproj LowNoiseAmp TR --engine-script "$PWD/tr.job" >> solved.txt 2>&1
"$host" analyze p.tvproj LowNoiseAmp ENV --engine-script "$PWD/env.job" >> solved.txt 2>&1
check "four setups solved" test "$(grep -c "simulation of setup .* completed" solved.txt)" -eq 4
cp p.tvproj before.tvproj

# setup | settings | exit | what is told (refused: on the error output; made: on the output)
while IFS='|' read -r setup settings rc told; do
  cp before.tvproj p.tvproj
  printf 'report LowNoiseAmp %s RQ %s\nsave\n' "$setup" "$settings" > step.txt
  "$host" design p.tvproj step.txt > out.txt 2> err.txt
  got=$?
  row="$setup $settings"
  check "$row: exit $rc" test "$got" -eq "$rc"
  check "$row: no program check" bash -c '! grep -q "Assertion failed" out.txt err.txt'
  if [ "$rc" -eq 0 ]; then
    check "$row: $told" grep -qF "$told" out.txt
    check "$row: every trace with values" bash -c '! grep -q "0 curve(s)\|(0 points)" out.txt'
    check "$row: stored" grep -qx "project saved: p.tvproj" out.txt
  else
    check "$row: told: $told" grep -qF "$told" err.txt
    check "$row: no report made" bash -c '! grep -q "^report " out.txt'
    check "$row: the project as it was" cmp -s before.tvproj p.tvproj
  fi
done <<'ROWS'
LinearFrequency||1|no y=QUANTITY
LinearFrequency|y=S(Port2,Port1)|0|x: F, the first axis of domain Sweep (3)
LinearFrequency|x=F|1|no y=QUANTITY
LinearFrequency|x=F y=S(Port2,Port1)|0|1 curve(s) (91 points)
LinearFrequency|x=F y=S(Port2,Port1) domain=2|1|domain=2: the solution of setup 'LinearFrequency' has no domain Spectral (2) for Standard reports (its domains: Sweep (3))
H1|domain=3 x=Pin y=V(out)|1|domain=3: the solution of setup 'H1' has no domain Sweep (3)
TR|domain=3 x=Time y=V(out)|1|domain=3: the solution of setup 'TR' has no domain Sweep (3)
LinearFrequency|type=Constellation x=F y=S(Port2,Port1)|1|type=Constellation: the solution of setup 'LinearFrequency' makes no report of that type (it makes Standard)
LinearFrequency|type=abc y=S(Port2,Port1)|1|type=abc: no report type of that name
LinearFrequency|domain=-1 y=S(Port2,Port1)|1|domain=-1: no report domain of that number
LinearFrequency|domain=Sweep y=S(Port2,Port1)|1|domain=Sweep: no report domain of that number
LinearFrequency|x=F y=Nope|1|y=Nope: the solution offers no quantity 'Nope' in the Sweep domain of setup 'LinearFrequency'
LinearFrequency|x=F x=S(Port1,Port1) y=S(Port2,Port1)|1|a report has one x quantity
LinearFrequency|3d x=F y=S(Port2,Port1)|1|3d: a 3-D report needs z=QUANTITY
LinearFrequency|x=F y=S(Port2,Port1) z=F|1|z quantities are for a 3d report
LinearFrequency|y=|1|y=: names no quantity
H1|domain=1 x=Time y=V(out)|0|COrvelHarmonicTrace2D HarmonicCycles(1)
H1|domain=2 y=V(in)|0|x: Spectrum, the first axis of domain Spectral (2)
TR|domain=1 y=V(out)|0|1 curve(s) (11 points)
TR|domain=1 y=I(Port1)|1|the result of setup 'TR' gives no value of I(Port1) in domain Time (1)
LinearFrequency|'type=Eye Diagram' y=S(Port2,Port1)|1|type=Eye Diagram: the solution of setup 'LinearFrequency' makes no report of that type (it makes Standard)
TR|type=Constellation domain=1 page.10=1 names.10.17=V(out)|1|type=Constellation: the solution of setup 'TR' makes no report of that type (it makes Standard, Eye Diagram)
TR|'type=eye diagram' domain=1 x=Time y=V(out)|0|type 1879048193, domain 1, 1 trace(s)
ENV|type=Constellation domain=1 page.10=1|1|type=Constellation: the report needs page.10=DOMAIN
ENV|type=Constellation domain=1 names.10.17=IQ(V(out))<F1>|1|type=Constellation: the report needs page.10=DOMAIN
ENV|type=Constellation domain=1 page.10=1 names.10.17=IQ(V(out))<F1>,Nope|1|names.10.17=Nope: the solution offers no quantity 'Nope'
ENV|type=Constellation domain=1 page.10=1 names.10.17=IQ(V(out))<F1> y=V(out)|1|type=Constellation: the report shows the quantities names.10.17 names
ENV|type=Constellation domain=1 page.10=1 names.10.17=IQ(V(out))<F1>,IQ(V(in))<F1>|0|type 1879048194, domain 1, 2 trace(s)
ROWS

# The scripting member that makes a report from a block keeps the same rule: refused, with
# its code, when the setup has not the domain or its results give no value of a trace.
while IFS='|' read -r block told; do
  cp before.tvproj p.tvproj
  printf 'automation LowNoiseAmp CreateReport %s\nsave\n' "$block" > step.txt
  "$host" design p.tvproj step.txt > out.txt 2> err.txt
  check "member $block: fails" test $? -eq 1
  check "member $block: told: $told" grep -qF "CreateReport: code 516, $told" out.txt
  check "member $block: no program check" bash -c '! grep -q "Assertion failed" out.txt err.txt'
  check "member $block: the project as it was" cmp -s before.tvproj p.tvproj
done <<'ROWS'
[ @RQ Solution= H1 Domain= Sweep [ @Traces [ @Trace X= Pin Y= V(out) ] ] ]|the solution offers no Sweep domain
[ @RQ Solution= TR Domain= Time [ @Traces [ @Trace X= Time Y= I(Port1) ] ] ]|the solution's results give no value of I(Port1)
ROWS

# The report command refuses the same quantity with its own reason, as before.
"$host" report p.tvproj LowNoiseAmp LinearFrequency Nope > out.txt 2> err.txt
check "report command: exit 1" test $? -eq 1
check "report command: its reason" \
  grep -qF "quantity 'Nope' is not offered by the solution of setup 'LinearFrequency'" err.txt

# Analysed again, the harmonic-balance setup shows no check of the program; nor with a
# stored report of it in the sweep domain, whose point set has no sweep (a file of an
# earlier host): that report's trace gets no curve.
cp before.tvproj p.tvproj
printf 'report LowNoiseAmp H1 RQ domain=1 y=V(out)\nsave\n' > step.txt
"$host" design p.tvproj step.txt > out.txt 2>&1
check "a time report of H1" grep -qx "project saved: p.tvproj" out.txt
"$host" analyze p.tvproj LowNoiseAmp H1 --engine-script "$PWD/hb.job" > again.txt 2>&1
check "H1 analysed again" test $? -eq 0
check "H1 analysed again: no program check" bash -c '! grep -q "Assertion failed" again.txt'
python3 - p.tvproj <<'PY'
import re, sys
text = open(sys.argv[1]).read()
text = re.sub(r"\t*\{ 'Subsweep'\n(?:.*\n)*?\t*\} 'Subsweep'\n", "", text)
text = text.replace("Context(1, 0, 2, 0, 1.0, 1.0)", "Context(3, 0, 2, 0, 1.0, 1.0)").replace("Domain=1\n", "Domain=3\n")
open(sys.argv[1], 'w').write(text)
PY
check "the stored report is in the sweep domain" grep -q "Domain=3" p.tvproj
"$host" analyze p.tvproj LowNoiseAmp H1 --engine-script "$PWD/hb.job" > again.txt 2>&1
check "H1 with a sweep-domain report analysed" test $? -eq 0
check "H1 with a sweep-domain report: no program check" bash -c '! grep -q "Assertion failed" again.txt'
# A stored report of a quantity the result holds but the design does not offer (a report kept
# from before the design changed) is recomputed without a check of the program: the error says
# which quantity, and the step fails.
cp before.tvproj p.tvproj
printf 'report LowNoiseAmp TR RT domain=1 y=V(out)\nsave\n' > step.txt
"$host" design p.tvproj step.txt > out.txt 2>&1
sed -i -e "s/'V(out)'/'V(extra)'/g" -e 's/Dirty=false/Dirty=true/' p.tvproj
printf 'report-update LowNoiseAmp\n' > step.txt
"$host" design p.tvproj step.txt > out.txt 2> err.txt
check "unoffered quantity: fails" test $? -eq 1
check "unoffered quantity: told" grep -qF "V(extra) of TR: the design offers no such quantity" err.txt
check "unoffered quantity: no program check" bash -c '! grep -q "Assertion failed" out.txt err.txt'
finish
