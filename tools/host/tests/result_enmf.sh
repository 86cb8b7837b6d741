#!/usr/bin/env bash
# Behavioural models of result files through the module: the ENMF stream text of a
# harmonic-balance analysis over its input powers and of a linear network with noise figures,
# the NMF file written beside it, and analyses that cannot be exported reported with a
# non-zero exit.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/../../../soldata/fuzz/seeds/solution_load"
. "$here/lib/check.sh"
enter_work_dir

"$host" result "$seeds/hb_input_power.sdf" --export-enmf HB --nmf model.nmf > hb.txt 2> err.txt
check "harmonic balance exits 0" test $? -eq 0
holds hb.txt 'VAR	PARAMETER	= Tone1  Unit:Hz  INTERPOLATION:Yes
VAR	PARAMETER	= P1  Unit:dBm  INTERPOLATION:Yes

VAR Tone1 = 1e+09'
check "one column per harmonic" grep -q '% P1	ampm2<h1> MA dBm	ampm2<h2> MA dBm	ampm2<h3> MA dBm' hb.txt
check "one row per input power" test "$(grep -c '^	 [0-9.]* 	' hb.txt)" -eq 3
check "NMF file named" grep -qx 'NMF file written: model.nmf' hb.txt
check "NMF file written" grep -q 'ampm2<h1>(dBm)' model.nmf

"$host" result "$seeds/lna_noise_figure.sdf" --export-enmf lna > lna.txt 2> err.txt
check "linear network exits 0" test $? -eq 0
check "S columns and noise figure" grep -q '% Tone1	S11 MA NoUnit	S12 MA NoUnit	S21 MA NoUnit	S22 MA NoUnit	NF REAL dB' lna.txt
check "one data set per sweep value" test "$(grep -c '^VAR w = ' lna.txt)" -eq 2

"$host" result "$seeds/transient.sdf" --export-enmf TRAN > none.txt 2> err.txt
check "other analysis exits 1" test $? -eq 1
check "other analysis reported" grep -q 'TRAN is neither a harmonic-balance nor a linear network analysis' err.txt
"$host" result "$seeds/hb_input_power.sdf" --export-enmf HB2 > none.txt 2> err.txt
check "unknown analysis exits 1" test $? -eq 1
check "unknown analysis reported" grep -q 'no analysis HB2' err.txt
"$host" result "$seeds/hb_input_power.sdf" --nmf x.nmf > none.txt 2> err.txt
check "--nmf alone is a usage error" test $? -eq 2
finish
