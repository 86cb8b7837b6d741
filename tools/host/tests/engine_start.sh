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
"$host" engine --job "$work/demo.cir" --timeout 20 > "$work/out.txt" || true
grep -q '^job 1 started$' "$work/out.txt"
grep -q '^progress 0.000 Job 1 started$' "$work/out.txt"
passed=$((passed + 1))

if "$host" --no-engine-registration engine 2> "$work/err.txt"; then
  echo "an unregistered engine must not be created"; exit 1
fi
grep -q 'cannot create the engine: Class not registered (0x80040154)' "$work/err.txt"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
