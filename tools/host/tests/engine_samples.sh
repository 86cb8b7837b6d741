#!/usr/bin/env bash
# The sample job scripts run as a user would run them: the engine writes a result file that
# the module lists, and logs every step.
set -eu
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
passed=0
for sample in linear-network harmonic-balance; do
  : > amplifier.cir
  "$host" --engine-script "$here/../samples/$sample.job" engine --job amplifier.cir --timeout 60 > out.txt
  grep -qx 'done 0' out.txt
  grep -q 'written: [0-9]* bytes' amplifier.cir.log
  "$host" result amplifier.cir_temp.sdf > list.txt
  grep -qx 'analyses: 1' list.txt
  passed=$((passed + 1))
done
grep -q 'analysis 0 type "HB"' list.txt
passed=$((passed + 1))
echo "$passed passed, 0 failed"
