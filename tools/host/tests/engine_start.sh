#!/usr/bin/env bash
# The host registers the engine built beside it, starts it as a separate process and runs
# a job on it; told not to register it, it cannot create it.
set -eu
host="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0

"$host" engine > "$work/out.txt"
grep -qx 'engine created' "$work/out.txt"
passed=$((passed + 1))

: > "$work/demo.cir"
# Without a job script the stand-in says that it does not simulate, and the job fails.
if "$host" engine --job "$work/demo.cir" --timeout 60 > "$work/out.txt"; then
  echo "a job without a script must fail"; exit 1
fi
grep -q '^job 1 started$' "$work/out.txt"
grep -q '^progress 0.000 Job 1 started$' "$work/out.txt"
grep -q '^message severity 1 .*does not simulate' "$work/out.txt"
grep -qx 'done 2' "$work/out.txt"
passed=$((passed + 1))

# With one, the job follows it; the engine logs each step beside the netlist.
printf 'progress 0.5 "half way"\nmessage warning 24002 "careful"\ndone 0\n' > "$work/job.txt"
"$host" --engine-script "$work/job.txt" engine --job "$work/demo.cir" --timeout 60 > "$work/out.txt"
grep -qx 'progress 0.500 half way' "$work/out.txt"
grep -qx 'message severity 0 numbers 0 24002 0 "careful"' "$work/out.txt"
grep -qx 'done 0' "$work/out.txt"
grep -q '^step 3 (line 3): done 0$' "$work/demo.cir.log"
passed=$((passed + 1))

if "$host" --no-engine-registration engine 2> "$work/err.txt"; then
  echo "an unregistered engine must not be created"; exit 1
fi
grep -q 'cannot create the engine: Class not registered (0x80040154)' "$work/err.txt"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
