#!/usr/bin/env bash
# Noise-source blocks edited in their dialog from the "Data" folder, one in each of the
# three layouts: the data lines saved with the project and written into ".noisesource"; the
# project reopened shows each block in its own layout again; a block stored with free rows
# by an earlier build netlists and saves unchanged.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-noise Amp P0
add-noise Amp P1
add-noise Amp P2
add-noise Amp Old '1e9 0.5 0' '2e9 0.6 10'
block-item-edit Amp P0 'select 1250=Specify PN & AM; text 1247=0,0=1; text 1247=0,1=kHz; text 1247=0,2=-80; text 1247=0,3=-120; text 1247=1,0=10; text 1247=1,1=kHz; text 1247=1,2=-100; text 1247=1,3=-130; click 1'
block-item-edit Amp P1 'select 1250=Specify Sideband & AM; text 1247=0,0=2; text 1247=0,1=MHz; text 1247=0,2=-90; text 1247=0,3=-95; click 1'
block-item-edit Amp P2 'text 1247=0,0=1; text 1247=0,1=MHz; text 1247=0,2=-90; text 1247=0,3=-92; text 1247=0,4=0.5; text 1247=0,5=30; click 1'
refused block-item-edit Amp P1 'text 1143=P0; click 1'
block-item-edit Amp P1 'select 1250=Full Noise Correlation; click 2'
list Amp
undo Amp
list Amp
redo Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "dialogs ended with OK" test "$(grep -c '^  dialog 158 OK$' out.txt)" -eq 3
check "a taken name keeps the dialog open" grep -q '^  dialog 158 Cancel$' out.txt
check "phase and AM noise" grep -qF "noisesourceblock 'P0': .noisesource P0 ( +	FDEV=1kHz 10kHz  +	PN=-80 -100  +	AN=-120 -130  )" out.txt
check "sideband and AM noise" grep -qF "noisesourceblock 'P1': .noisesource P1 ( +	FDEV=2MHz  +	RFUP=-90  +	AN=-95  )" out.txt
check "full correlation" grep -qF "noisesourceblock 'P2': .noisesource P2 ( +	FDEV=1MHz  +	RFUP=-90  +	RFLO=-92  +	NCOR=0.5 30  )" out.txt
check "undo takes the last edit back" grep -qF "noisesourceblock 'P2': .noisesource P2 ( )" out.txt
check "lines stored" grep -qF "noisedata('FDEV=1MHz ', 'RFUP=-90 ', 'RFLO=-92 ', 'NCOR=0.5 30 ')" p.tvproj

"$host" netlist p.tvproj Amp > net.txt 2>&1
check "netlisted" test $? -eq 0
check "statement of the first block" holds net.txt $'.noisesource P0 (\n+\tFDEV=1kHz 10kHz \n+\tPN=-80 -100 \n+\tAN=-120 -130 \n)\n'
check "free rows as they were" holds net.txt $'.noisesource Old (\n+\t1e9 0.5 0\n+\t2e9 0.6 10\n)\n'

cp p.tvproj first.tvproj
printf 'list Amp\nsave\n' > again.txt
"$host" design p.tvproj again.txt > /dev/null 2>&1
check "saved again unchanged" cmp -s first.tvproj p.tvproj
# Reopened, each block shows its own layout: OK writes its lines back as they were.
printf '%s\n' "block-item-edit Amp P0 'click 1'" "block-item-edit Amp P1 'click 1'" "block-item-edit Amp P2 'click 1'" save > edit.txt
"$host" design p.tvproj edit.txt > out2.txt 2>&1
check "reopened dialogs" test "$(grep -c '^  dialog 158 OK$' out2.txt)" -eq 3
"$host" netlist p.tvproj Amp > net2.txt 2>&1
check "same statements after the dialogs" cmp -s net.txt net2.txt
finish
