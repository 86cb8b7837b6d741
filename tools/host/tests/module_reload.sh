#!/usr/bin/env bash
# The module used, unloaded and loaded again in one process, as the environment does when a
# product is switched off and on: nothing it registered with the host leads into the copy
# that is gone (its addresses are kept unusable, so such a pointer faults at once).
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

"$host" reload > out.txt 2> err.txt
check "reloaded without a fault" test $? -eq 0
check "used" grep -qx "module used: yes" out.txt
check "unloaded (or kept mapped by the system)" grep -q "^module unloaded: " out.txt
check "used again" grep -qx "module used again: yes" out.txt
finish
