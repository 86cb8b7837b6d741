#!/usr/bin/env bash
# The main job, on a built tree: a copy of the sample project is analysed on the stand-in
# engine, its gain and input match are reported as tables and drawn (a rectangular plot and a
# Smith chart), and the DC bias of the same design is shown. Everything is written in OUT;
# nothing in the source tree changes.
# Usage: scripts/main-job.sh HOST OUT   (HOST: the built tarvic-host)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=${1:?usage: main-job.sh HOST OUT}
out=${2:?usage: main-job.sh HOST OUT}
samples=$root/tools/host/samples
mkdir -p "$out"
out=$(cd "$out" && pwd)
project=$out/lna.tvproj
rm -rf "$project" "$out/lna.results" "$out"/*.svg
cp "$samples/sample.tvproj" "$project"

echo "== Analyze: the linear network setup of LowNoiseAmp (1-10 GHz) on the stand-in engine"
"$host" analyze "$project" LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job"

echo
echo "== Report: gain S(Port2,Port1) and input match S(Port1,Port1), with their pictures"
"$host" report "$project" LowNoiseAmp LinearFrequency 'S(Port2,Port1)' 'S(Port1,Port1)' --svg "$out" --smith

echo
echo "== DC bias: every output shown (display options, command 55512), then \"Show DC bias\""
printf "design-command LowNoiseAmp 55512 'check 1173=0; click 1'\nsave\n" > "$out/show-all-outputs.txt"
"$host" design "$project" "$out/show-all-outputs.txt"
"$host" --engine-script "$samples/dc-bias.job" analyze "$project" LowNoiseAmp bias

echo
echo "== Where it is"
echo "project:   $project"
echo "solution:  $out/lna.results/"
for svg in "$out"/*.svg; do echo "picture:   $svg"; done
