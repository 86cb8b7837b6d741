#!/usr/bin/env bash
# Sets up, builds, and runs the main job (scripts/main-job.sh): the sample project analysed on
# the stand-in engine, its report printed and drawn, its DC bias shown. The project, its
# solution and the pictures go to out/ under the project root, or to the folder named.
# The set-up and the build write their lines to build/run-main.log and print one line each;
# when one of them fails, the log's last lines are shown and the script ends with its status.
# Usage: scripts/run-main.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=$PWD/build/run-main.log
: > "$log"

# quietly WHAT COMMAND...: runs the command with its output in the log.
quietly() {
  local what=$1
  shift
  echo "$what (log: $log)"
  printf '== %s: %s\n' "$what" "$*" >> "$log"
  local rc=0
  "$@" >> "$log" 2>&1 < /dev/null || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "run-main: $what failed (status $rc); the last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit "$rc"
  fi
}

quietly "Setting up: installing what is missing, configuring build/" bash scripts/setup.sh
quietly "Building tarvic-host, libtarvic.so and tarvic-engine in build/" \
  cmake --build build --target tarvic-host tarvic tarvic-engine
bash scripts/main-job.sh build/bin/tarvic-host "${1:-out}"
