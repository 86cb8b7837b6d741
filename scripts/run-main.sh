#!/usr/bin/env bash
# Sets up, builds, and runs the main job: the stand-in host loads the module and
# opens the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build --target tarvic-host tarvic
./build/bin/tarvic-host load
./build/bin/tarvic-host open tools/host/samples/sample.tvproj
