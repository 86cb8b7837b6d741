#!/usr/bin/env bash
# The design's Monte Carlo report sheet (command 55570) through the host: it opens on its
# Sweeps page, its Plot page is reached by its tab, and without a solution holding Monte
# Carlo trials no quantity can be plotted and OK adds no report.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > sheet.txt <<'S'
new-design Amp
refused design-command Amp 55570 'page 1; type 1018=V(out); click 1548; check 1374=1; click 1'
design-command Amp 55570 'click 2'
save
S
"$host" design p.tvproj sheet.txt > sheet.out 2> sheet.err
check "sheet script runs" test $? -eq 0
check "the command ran twice" test "$(grep -c '^command 55570$' sheet.out)" -eq 2
check "OK, then Cancel" bash -c "grep -A3 '^command 55570' sheet.out | grep -q 'dialog .* OK' && grep -q 'dialog .* Cancel' sheet.out"
check "Plot refused without trials" grep -q 'problem: control 1548 did not take the action' sheet.out
check "no report kept" bash -c "! grep -q 'MonteCarlo Plot' p.tvproj"
finish
