#!/usr/bin/env bash
# The host loads the module library; a missing module is a clear failure.
set -eu
host="$1"
out=$("$host" load)
echo "$out" | grep -q "module loaded"
if "$host" --module /nonexistent/libtarvic.so load 2>err.txt; then
  echo "loading a missing module must fail"; exit 1
fi
grep -q "cannot load module" err.txt
echo "1 passed, 0 failed"
