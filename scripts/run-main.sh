#!/usr/bin/env bash
# Sets up, builds, and runs the main job (scripts/main-job.sh): the sample project analysed on
# the stand-in engine, its report printed and drawn, its DC bias shown. The project, its
# solution and the pictures go to out/ under the project root, or to the folder named.
# Usage: scripts/run-main.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build --target tarvic-host tarvic tarvic-engine
bash scripts/main-job.sh build/bin/tarvic-host "${1:-out}"
