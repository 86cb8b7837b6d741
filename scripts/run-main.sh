#!/usr/bin/env bash
# Sets up, builds, and runs the main job: the stand-in host loads the module, lists
# what the product factory adds to the environment, builds a circuit design with data
# blocks through undoable commands, saves the project, reopens it and prints its netlist,
# then prints the netlist of a sample hierarchy (sub-circuits, global nets, shorted nets)
# and of a sample with substrate definitions (their ".SUB" statements),
# and runs "Analyze" on the demo design (no setup: the user is asked for one) and on a
# sample design with a harmonic-balance setup (the run ends with the message saying why).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build --target tarvic-host tarvic
host=./build/bin/tarvic-host
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$host load
$host factory --options "$work/options.txt"
$host design "$work/demo.tvproj" tools/host/samples/demo-design.txt
$host open "$work/demo.tvproj"
$host netlist "$work/demo.tvproj" Amplifier
$host analyze "$work/demo.tvproj" Amplifier
$host analyze tools/host/samples/mixer.tvproj Mixer
$host netlist tools/host/samples/hierarchy.tvproj Top
$host netlist tools/host/samples/substrates.tvproj Board
$host open tools/host/samples/sample.tvproj
