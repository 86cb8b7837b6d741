#!/usr/bin/env bash
# Long rounds of random design scripts, checked step by step against the rules every step
# keeps (tools/host/tests/lib/script_rules.py), with fresh seeds on every core.
#
#   bash scripts/script-rules.sh [HOST] [MINUTES] [STEPS]
#
# HOST defaults to build/bin/tarvic-host (build-clang/bin/tarvic-host is the sanitizer
# build, `bash scripts/clang-checks.sh rules MINUTES`), MINUTES to 60, STEPS (of each script)
# to 15; JOBS (default: the cores) scripts run at once. Each finding is printed cut down to its
# shortest script, with its seed and the rule it broke; KNOWN names a file of known-open
# signatures (tools/host/tests/lib/script_rules/known.txt, as design_script_rules.sh reads it)
# that are told but do not fail the round. The last line gives the seeds, the scripts and the
# steps run. Ten minutes on three cores, kind to the rest of the machine:
#
#   KNOWN=tools/host/tests/lib/script_rules/known.txt JOBS=3 nice -n 10 bash scripts/script-rules.sh build/bin/tarvic-host 10
set -u
cd "$(dirname "$0")/.."
host=${1:-build/bin/tarvic-host}
minutes=${2:-60}
steps=${3:-15}
jobs=${JOBS:-$(nproc)}
exec python3 tools/host/tests/lib/script_rules.py --host "$host" --minutes "$minutes" --jobs "$jobs" \
    --scripts $((jobs * 4)) --steps "$steps" ${KNOWN:+--known "$KNOWN"}
