#!/usr/bin/env bash
# A run's result replaces the earlier one only when it fits its setup: the other setups (DC,
# transient, linear network, oscillators). See lib/results_fit_setups.sh, which also fails
# for a kind of setup without a row.
set -u
host="$1"
kinds_run='dc|transient|lna|osc|osc-ntone|osc-search'
. "$(cd "$(dirname "$0")" && pwd)/lib/results_fit_setups.sh"
finish
