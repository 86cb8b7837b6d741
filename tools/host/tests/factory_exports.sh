#!/usr/bin/env bash
# The module's entry points as the host reaches them through the loaded library.
set -eu
host="$1"
out=$("$host" exports)
echo "$out" | grep -qx 'exports present'
echo "$out" | grep -qx 'DllCanUnloadNow before: 0x00000000'
echo "$out" | grep -qx 'unknown interface: null'
echo "$out" | grep -qx 'DllCanUnloadNow after unknown: 0x00000001'
echo "$out" | grep -qx 'same factory: yes'
echo "$out" | grep -qx 'references left: 0'
echo "$out" | grep -qx 'DllCanUnloadNow after release: 0x00000000'
# A module that is really unloaded leaves no text of its own behind.
echo "$out" | grep -q '^module unloaded: '
if echo "$out" | grep -qx 'module unloaded: yes'; then
  echo "$out" | grep -qx 'module text after unload: none'
fi
echo "1 passed, 0 failed"
