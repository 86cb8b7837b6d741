#!/usr/bin/env bash
# A run's result replaces the earlier one only when it fits its setup: the setups with tones
# of their own (harmonic balance, envelope, noise, transfer function). See
# lib/results_fit_setups.sh, which also fails for a kind of setup without a row.
set -u
host="$1"
kinds_run='hb1tone|hbntone|envelope|tvnoise|pxf'
. "$(cd "$(dirname "$0")" && pwd)/lib/results_fit_setups.sh"
finish
