#!/usr/bin/env bash
# The README's main job (scripts/main-job.sh, what scripts/run-main.sh runs after the build),
# into a folder of its own: the report tables hold the sample job's values, both pictures are
# whole SVG documents with their titles, the DC bias values are printed, the closing lines say
# where everything is, and the source tree is left as it was.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# Other tests netlist the samples in place (their results folders are ignored), so ignored
# files are left out of the comparison.
tree_state() { git -C "$root" status --porcelain -- tools scripts 2>/dev/null; }
before=$(tree_state)
bash "$root/scripts/main-job.sh" "$host" out > job.txt 2> err.txt
check "the main job ran" test $? -eq 0
check "analysed" grep -qx "run 1 succeeded" job.txt
check "gain at 1 GHz" grep -qx $'  1e+09\t3.6-1.2j' job.txt
check "gain at 10 GHz" grep -qx $'  1e+10\t0.330275-1.10092j' job.txt
check "input match at 1 GHz" grep -qx $'  1e+09\t0.4-0.2j' job.txt
check "both traces" grep -q "^report 'LinearFrequency S(Port2,Port1) S(Port1,Port1)': 2 trace(s)" job.txt
plot=out/LinearFrequency_S_Port2_Port1__S_Port1_Port1_.svg
smith=out/LowNoiseAmp_Smith_Chart.svg
for f in "$plot" "$smith"; do
  check "$f is XML" xmllint --noout "$f"
done
check "the plot's title" grep -q 'class="title"[^>]*>LinearFrequency S(Port2,Port1) S(Port1,Port1)<' "$plot"
check "a Smith chart" grep -q 'class="unit-circle"' "$smith"
check "bias: a node voltage" grep -qx "  node voltage out: 3.3V" job.txt
check "bias: a branch current" grep -qx "  branch current I,Port2,: -12mA" job.txt
check "where the project is" grep -qx "project:   $PWD/out/lna.tvproj" job.txt
check "where the pictures are" grep -qx "picture:   $PWD/$smith" job.txt
check "the solution beside the project" test -d out/lna.results
check "no error on stderr" bash -c "! grep -qi error err.txt"
if [ -n "$(git -C "$root" rev-parse --git-dir 2>/dev/null)" ]; then
  check "the source tree unchanged" test "$before" = "$(tree_state)"
fi
finish
