#!/usr/bin/env bash
# A substrate's metallization edited through the host in its dialog, played by UI scripts
# on the sample project: a project material picked for a grid row (and a material that is
# no metal refused), the metals of a stackup layer picked in the layer dialog, a surface
# resistivity typed in; each time the committed block and the metals as they now stand.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
cp "$here/../samples/substrates.tvproj" p.tvproj

cat > edit.txt <<'S'
substrate-metal Board ThinFilm 'select 1007=Specify by Material or Resistivity; select 3036=button 0,0; text 3036=0,2=17; text 3036=0,3=um; select 3036=button 1,0; click 1' 'dialog 30130: select 30131=Gold; click 1' 'dialog 30130: select 30131=FR4; click 1'
substrate-metal Board Microstrip 'select 1007=Specify by Stackup Layer; click 1012; click 1' 'dialog 3139: select 1014=2; click 1'
substrate-metal Board 'On the stackup' 'select 1007=Specify by Surface Resistivity; text 3129=0.03; text 3130=3; select 3135=um; text 3133=5; select 3136=GHz; click 1'
save
S
"$host" design p.tvproj edit.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "nothing reported" test ! -s err.txt
check "the three edits end with OK" test "$(grep -c '^  dialog 3026 OK$' out.txt)" -eq 3
check "the material chosen for the first row" grep -qF "Metal('Gold', '2.43902', '17 um')" out.txt
check "a material that is no metal is refused" grep -qF "box: The selected material ‘FR4’ is not a valid metal material." out.txt
check "the material's metals as they stand" holds out.txt "  metals by material:
    1: material 'Gold' MET='2.439024390243902' T='17 um'"
check "the stackup layer's metals" holds out.txt "  metals of stackup layer 'Top':
    1: material 'Copper' MET='1.724137931034483' T='35um'
    2: material 'Gold' MET='2.439024390243902' T='0.5um'"
check "the layer is stored by name" grep -qF "Layer('Top')" p.tvproj
check "the surface resistivity" grep -qF "Resistivity('0.03', '3um', '5GHz')" p.tvproj
check "its account" grep -qF "metals by surface resistivity: RS='0.03' TS='3um' F='5GHz'" out.txt
check "no problems" test "$(grep -c 'problem:' out.txt)" -eq 0
finish
