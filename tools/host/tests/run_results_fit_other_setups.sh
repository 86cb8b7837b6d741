#!/usr/bin/env bash
# A run's result replaces the earlier one only when it fits its setup: the other setups (DC, transient, linear network, oscillators); see
# lib/results_fit_setups.sh, which also fails for a kind of setup without a row.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
. "$here/lib/refused_run.sh"
enter_work_dir
kinds_run='dc|transient|lna|osc|osc-ntone|osc-search'
. "$here/lib/results_fit_setups.sh"
finish
