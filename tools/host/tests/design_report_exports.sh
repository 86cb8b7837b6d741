#!/usr/bin/env bash
# A script's road from an analysis to files: a linear network analysed on the stand-in engine,
# then through the design's scripting object a report of dB(S(2,1)) over frequency, exported
# as a csv table, and the solution's network data and behavioural model exported and read
# back (the network data against the result file's own S(2,1), the NMF file through the
# module's NMF reader). What cannot be exported gives its code and text and leaves no file.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# The sample linear-network job for a design whose ports are named 1 and 2.
sed -e 's/analysis LNA "LNA1"/analysis LNA/' -e 's/port P1 50/port 1 50/' -e 's/port P2 50/port 2 50/' \
    "$here/../samples/linear-network.job" > lna.job
cat > build.txt <<'S'
new-design Amp
place-port Amp 1 in
place-port Amp 2 out
add-lna Amp Lin LNAN 'F=LIN 1GHz 10GHz 1GHz'
save
S
"$host" design p.tvproj build.txt > /dev/null 2>&1
check "project made" test -s p.tvproj

cat > script.txt <<S
refused automation Amp ExportNetworkData Lin '' 12 $PWD/early.s2p [ ] 0 50 MA
report-analyze Amp
automation Amp CreateReport [ @Gain Solution= Lin Domain= Sweep [ @Traces [ @Trace X= F Y= dB(S(2,1)) ] ] ]
refused automation Amp CreateReport [ @Bad Solution= Lin [ @Traces [ @Trace X= F Y= S(2,9) ] ] ]
refused automation Amp CreateReport [ @Unread Solution= Lin ]
automation Amp GetReportNames
automation Amp ExportReport Gain $PWD/gain.csv csv
automation Amp ExportReport Gain $PWD/missing/gain.csv csv
automation Amp ExportNetworkData Lin '' 12 $PWD/amp.s2p [ ] 0 50 MA
refused automation Amp ExportNetworkData Lin '' 12 $PWD/bad.s2p [ ] 0 50 XY
refused automation Amp ExportNetworkData Lin '' 12 $PWD/missing/amp.s2p [ ] 0 50 MA
automation Amp ExportNMFData '' Lin [ ] $PWD/amp.nmf 0 0
script Amp
reports Amp
save
S
"$host" --engine-script lna.job design p.tvproj script.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "no network data before the analysis" \
  grep -qx "ExportNetworkData: code 515, The solution 'Lin' has no network data of the variation '': analyse it first" out.txt
check "the report made" grep -qx "CreateReport: code 0" out.txt
check "an unknown quantity refused" \
  grep -qx "CreateReport: code 516, the solution offers no quantity 'S(2,9)' in the Sweep domain" out.txt
check "an unreadable block refused" \
  grep -qx "CreateReport: code 9, the report has no \"@Traces\" block with a trace" out.txt
check "the report listed" holds out.txt $'GetReportNames: code 0\n  [1]\n    \'Gain\'\n'
check "its trace in dB" grep -q "^  trace 1 S(2,1): host trace .*, 1 curve(s) (10 points)$" out.txt
check "exported" holds out.txt $'ExportReport: code 0\n  1\n'
check "a missing folder: result 0, no error" holds out.txt $'ExportReport: code 0\n  0\n'
check "an unknown format" grep -qx "ExportNetworkData: code 514, No network data format 'XY' (MA, RI or DB)" out.txt
check "an unwritable path" grep -q "^ExportNetworkData: code 518, Cannot open file .*missing/amp.s2p" out.txt
check "nothing partial" test ! -e missing -a ! -e bad.s2p -a ! -e early.s2p
check "no temporary files" test -z "$(ls -A | grep '\.tmp$')"
check "the creation recorded" grep -q "^script CreateReport " out.txt
check "the csv: a header and ten rows" test "$(wc -l < gain.csv)" -eq 11
check "the csv header" test "$(head -1 gain.csv)" = 'F [Hz],"dB20(S(2,1)) [dB]"'

# Read back: the result file's own S(2,1), the network data, the report and the NMF model agree.
sdf=$(find p.results -name '*.sdf' | head -1)
"$host" result "$sdf" --network 'S(2,1)' > s21.txt 2> err.txt
check "the result file read" test $? -eq 0
"$host" nmf amp.nmf > nmf.txt 2> err.txt
check "the NMF file read by the module's reader" test $? -eq 0
check "one model" grep -qx "models: 1" nmf.txt
check "all agree" python3 - <<'P'
import cmath, math, re, sys
s21 = {}
for line in open("s21.txt"):
    f = line.split("\t")
    if len(f) == 3 and re.match(r"^[0-9.e+]+$", f[0]):
        s21[float(f[0])] = complex(float(f[1]), float(f[2]))
assert len(s21) == 10, s21
s2p = {}
option = None
for line in open("amp.s2p"):
    if line.startswith("#"):
        option = line.split()
    elif not line.startswith("!"):
        v = [float(x) for x in line.split()]
        assert len(v) == 9, line
        s2p[v[0]] = [cmath.rect(v[1 + 2 * k], math.radians(v[2 + 2 * k])) for k in range(4)]
assert option == ["#", "HZ", "S", "MA", "R", "50"], option
assert sorted(s2p) == sorted(s21), (sorted(s2p), sorted(s21))
for f, z in s21.items():
    assert abs(s2p[f][1] - z) <= 1e-5 * max(1, abs(z)), (f, s2p[f][1], z)  # S11 S21 S12 S22
rows = [l.split(",") for l in open("gain.csv").read().splitlines()[1:]]
for f, db in rows:
    assert abs(float(db) - 20 * math.log10(abs(s21[float(f)]))) < 1e-4, (f, db)
nmf = [l.split()[1:] for l in open("nmf.txt") if l.startswith("    row ")]
assert len(nmf) == 10, nmf
for row in nmf:
    v = [float(x) for x in row]
    f = min(s2p, key=lambda k: abs(k - v[0]))
    assert abs(f - v[0]) <= 1e-5 * f, (f, v[0])
    s = [cmath.rect(v[1 + 2 * k], math.radians(v[2 + 2 * k])) for k in range(4)]  # S11 S12 S21 S22
    for got, want in zip(s, [s2p[f][0], s2p[f][2], s2p[f][1], s2p[f][3]]):
        assert abs(got - want) <= 1e-4 * max(1, abs(want)), (f, got, want)
    # The job's noise: FMIN 1.2 + 2e-11 f, RN 0.25, GOPT 0.3+0.15j; NF in dB at the port reference.
    g = complex(0.3, 0.15)
    nf = 1.2 + 2e-11 * f + 4 * 0.25 * abs(g) ** 2 / abs(1 + g) ** 2
    assert abs(v[9] - 10 * math.log10(nf)) < 1e-4, (f, v[9], nf)
P
finish
