#!/usr/bin/env bash
# Reports made the way the report dialog makes them: the solution's data extractor creates the
# traces of a scripted reporter. A transient setup shown in the spectral domain gets transient
# traces whose span the reporter's items give (and that the next report starts from), a
# harmonic-balance setup shown over time gets a harmonic trace with the reporter's periods,
# a sweep report plain host traces, an envelope setup's constellation a trace per name. Saved with the project and read again, the traces keep
# their classes, periods and spans, and a recomputed transient trace gives its spectrum with
# the saved maximum harmonic: MH + 1 spectral lines.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../../../soldata/fuzz/seeds/solution_load/transient.sdf"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 out
add-transient Amp Tr 25ns 1us
add-hb1tone Amp HB1 3 1GHz
add-envelope Amp Env 1GHz 7 10ns 1ns
save
S
"$host" design p.tvproj build.txt > /dev/null 2>&1
check "project made" test -s p.tvproj

# Each setup solved by a job of its own analysis: the transient sample for Tr, a tone for HB1,
# an envelope of the tone for Env.
printf 'copy %s\ndone 0\n' "$sample" > tran.job
printf 'result\nanalysis HB\ntone 1e9 3\nvoltage out harmonic 1 complex constant 1 0\nend\ndone 0\n' > hb.job
printf 'result\nanalysis ENVELOPE\ntone 1e9 7\ntimes linear 0 1e-8 11\nvoltage out harmonic 1 complex constant 1 0.5\nend\ndone 0\n' > env.job
"$host" analyze p.tvproj Amp Tr --engine-script "$PWD/tran.job" > solved.txt 2>&1
"$host" analyze p.tvproj Amp HB1 --engine-script "$PWD/hb.job" >> solved.txt 2>&1
"$host" analyze p.tvproj Amp Env --engine-script "$PWD/env.job" >> solved.txt 2>&1
check "the three setups solved" test "$(grep -c "simulation of setup .* completed" solved.txt)" -eq 3
cat > reports.txt <<'S'
report Amp Tr Spectrum domain=2 x=Spectrum y=V(out) y=dB(V(out)) item.8=0.1 unit.11=us item.9=0.9 unit.12=us item.10=0 item.23=2048
report Amp Tr Again domain=2 x=Spectrum y=V(out)
report Amp HB1 Periods domain=1 x=Time y=V(out) item.4=-2
report Amp HB1 Cycles domain=1 x=Time y=V(out) item.4=3
report Amp Tr Waves domain=1 x=Time y=V(out)
report Amp Env IQ 'type=Constellation' domain=1 page.10=1 names.10.17=IQ(V(out))<F1>,IQ(V(out))<DC> text.10.23=16 text.10.27=2
report Amp Tr Eye 'type=Eye Diagram' domain=1 x=Time y=V(out) page.11=1 flag.11.29=0 text.11.23=7
reports Amp
save
S
"$host" --engine-script tran.job design p.tvproj reports.txt > out.txt 2> err.txt
check "runs" test $? -eq 0
check "spectral transient traces, one per Y component" \
  holds out.txt $'report \'Spectrum\': type 0, domain 2, 2 trace(s)\n  trace 1 V(out): COrvelTransientTrace2D TransientTimeSpan(\'0.1us\', \'0.9us\', 1, 2048) ExtTraceInfo(5, 0, 0, 0.0, 90)'
check "the spectrum of V(out) has maximum harmonic + 1 lines" \
  grep -q "^  trace 1 V(out): COrvelTransientTrace2D TransientTimeSpan('0.1us', '0.9us', 1, 2048) .*, 1 curve(s) (2 points)$" out.txt
check "the reporter shows the normalised span" \
  grep -qx "  reporter items: harmonic cycles -, span 0.1..0.9, maximum harmonic 1, samples 2048" out.txt
check "a new reporter starts from the page defaults" \
  grep -q "^  trace 1 V(out): COrvelTransientTrace2D TransientTimeSpan('0ns', '10ns', 100, 1024)" out.txt
check "harmonic trace in a harmonic time domain, periods at least 1" \
  grep -q "^  trace 1 V(out): COrvelHarmonicTrace2D HarmonicCycles(1) " out.txt
check "harmonic trace in the time domain with 3 periods" \
  grep -q "^  trace 1 V(out): COrvelHarmonicTrace2D HarmonicCycles(3) " out.txt
check "a transient setup over time: a host trace" \
  holds out.txt $'report \'Waves\': type 0, domain 1, 1 trace(s)\n  trace 1 V(out): host trace ExtTraceInfo(0, 0, 0, 0.0, 90)'
check "constellation: a trace per name, I against Q" \
  holds out.txt $'report \'IQ\': type 1879048194, domain 1, 2 trace(s)\n  trace 1 IQ(V(out))<F1>: COrvelHarmonicTrace2D HarmonicCycles(1) ExtTraceInfo(1, 2, 16, 0.0, 90)'
check "eye diagram: the count of page 11" \
  holds out.txt $'report \'Eye\': type 1879048193, domain 1, 1 trace(s)\n  trace 1 V(out): host trace ExtTraceInfo(0, 0, 7, 0.0, 90)'
check "saved" grep -qx "project saved: p.tvproj" out.txt
check "the classes are stored" test "$(grep -c "Class='COrvel" p.tvproj)" -eq 7

# Read again: every trace of its class with its settings.
printf 'reports Amp\n' > list.txt
"$host" design p.tvproj list.txt > again.txt 2> err.txt
check "reopened" test $? -eq 0
for line in "trace 1 V(out): COrvelTransientTrace2D TransientTimeSpan('0.1us', '0.9us', 1, 2048)" \
            "trace 2 V(out): COrvelTransientTrace2D TransientTimeSpan('0.1us', '0.9us', 1, 2048)" \
            "trace 1 V(out): COrvelHarmonicTrace2D HarmonicCycles(3)" \
            "trace 1 V(out): COrvelHarmonicTrace2D HarmonicCycles(1)" \
            "trace 1 V(out): COrvelTransientTrace2D TransientTimeSpan('0ns', '10ns', 100, 1024)"; do
  check "kept: $line" grep -qF "  $line" again.txt
done
check "seven reports" test "$(grep -c '^report ' again.txt)" -eq 7

# Saved again unchanged.
printf 'save\n' > resave.txt
cp p.tvproj before.tvproj
"$host" design p.tvproj resave.txt > /dev/null 2>&1
check "saved again the same" cmp -s before.tvproj p.tvproj

# A stored span edited to 9 harmonics (the project keeps its name, so its results stay):
# the recomputed spectrum has 10 lines.
sed -i -e "s/TransientTimeSpan('0.1us', '0.9us', 1, 2048)/TransientTimeSpan('0.1us', '0.9us', 9, 2048)/" \
    -e 's/Dirty=false/Dirty=true/' p.tvproj
printf 'report-update Amp\n' > update.txt
"$host" design p.tvproj update.txt > out.txt 2> err.txt
check "recomputed after reading" grep -q "trace(s) recomputed" out.txt
check "with the stored maximum harmonic" \
  grep -q "^  trace 1 V(out): COrvelTransientTrace2D TransientTimeSpan('0.1us', '0.9us', 9, 2048) .*, 1 curve(s) (10 points)$" out.txt

printf 'report Amp Tr Bad domain=2 y=V(out) item.11=ns unit.11=parsec\n' > bad.txt
"$host" design p.tvproj bad.txt > out.txt 2> err.txt
check "unknown unit refused" grep -q "no time unit 'parsec'" err.txt
printf 'report Amp Nope T domain=2\n' > bad.txt
"$host" design p.tvproj bad.txt > out.txt 2> err.txt
check "unknown setup refused" grep -q "no solution of a setup named 'Nope'" err.txt
finish
