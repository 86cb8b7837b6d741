#!/usr/bin/env bash
# Substrate definitions through the host, on the sample project that carries materials and a
# stackup: the account of each definition (kind, parameters, metals, layer stack, temporary
# materials), the netlist with its ".SUB" statements, save and reopen (same netlist, the
# temporary materials taken again, not made anew), a definition added and edited from a
# block file, temporary materials replaced when their values or the project's copy change
# and taken out with their definition, and the user's materials never touched.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
cp "$here/../samples/substrates.tvproj" p.tvproj

# The layout's layers made from each substrate build its layer stack: that makes the
# temporary materials; the listing after it only reads them.
cat > list.txt <<'S'
layout-layers Board Microstrip Stack
layout-layers Board 'On the stackup' Stack
layout-layers Board ThinFilm Stack
substrates Board
materials
save
S
"$host" design p.tvproj list.txt > out.txt 2> err.txt
check "listing runs" test $? -eq 0
check "nothing reported" test ! -s err.txt
check "metals by material with their layer stack and cover" holds out.txt "substrate 'Microstrip': MS (kind 0)
  parameters: H=0.508mm Er=3.66 TAND=0.0037 TANM=0.0 MSat=0.0 MRem=0.0 HU=2mm
  layer 0 of material 'Rogers4350'
  metals by material:
    1: material 'Copper' MET='1.724137931034483' T='35um'
    2: value MET='2.44' T='0.5um'
  roughness 1um
  layer stack, bottom first:
    ground '_temp_2' (temporary) thickness '0mm'
    dielectric 'Rogers4350' thickness '0.508mm'
    conductor '_temp_2' (temporary) thickness '3.55e-05'
    cover 'air' thickness '2mm'
    ground '_temp_2' (temporary) thickness '0mm'
  temporary materials: conductor '_temp_2'
"
check "metals and dielectric of stackup layers" holds out.txt "  layer 0 of stackup layer 'Core'
  metals of stackup layer 'Top':
    1: material 'Copper' MET='1.724137931034483' T='35um'
    2: material 'Gold' MET='2.439024390243902' T='0.5um'
  roughness 1.5um
  layer stack, bottom first:
    ground '_temp_3' (temporary) thickness '0mm'
    dielectric 'FR4' thickness '0.8mm'"
check "the older key reads as surface resistivity" holds out.txt "  metals by surface resistivity: RS='0.02' TS='2um' F='10GHz'
  layer stack, bottom first:
    ground '_temp_4' (temporary) thickness '0mm'
    dielectric '_temp_5' (temporary) thickness '0.254mm'
    conductor '_temp_4' (temporary) thickness '2um'
  temporary materials: layer 0 '_temp_5' conductor '_temp_4'"
check "the user's _TEMP_1 stays, the stacks' materials join it" holds out.txt "materials: 9
  'Copper' conductivity=58000000
  'Gold' conductivity=41000000
  'Rogers4350' permittivity=3.66 dielectric_loss_tangent=0.0037
  'FR4' permittivity=4.4 dielectric_loss_tangent(0.02, default 0.015)
  '_TEMP_1' permittivity=1.0006
  '_temp_2' conductivity="
check "the names are kept with the definitions" grep -q "DielecTempMaterial0='_temp_5'" p.tvproj
check "the older key is written as the metal kind" grep -q "MetalSpecifyType=2" p.tvproj
check "no older key left" bash -c "! grep -q SpecifyResistivity p.tvproj"

"$host" netlist p.tvproj Board > net1.txt 2> err.txt
check "netlist runs" test $? -eq 0
check "statement of metals by material" holds net1.txt ".SUB Microstrip MS(
+ H=0.000508 Er=3.66 TAND=0.0037 TANM=0 MSat=0 MRem=0 HU=0.002
+MET1=1.72413793103448 T1=3.5e-05
+MET2=2.44 T2=5e-07
+ RGH=1e-06)"
check "a name with a blank is quoted" grep -q '^.SUB "On the stackup" MS($' net1.txt
check "statement of surface resistivity" holds net1.txt ".SUB ThinFilm MS(
+ H=0.000254 Er=9.8 TAND=0.0001 TANM=0 MSat=0 MRem=0
+ RS=0.02 TS=2e-06 F=10000000000)"

# Reopened: the same account (the temporary materials are taken again), the same netlist,
# and a second save gives the text of the first.
cp p.tvproj first.tvproj
"$host" design p.tvproj list.txt > out2.txt 2> err.txt
check "reopened listing runs" test $? -eq 0
check "reopened: the same account and materials" cmp -s out.txt out2.txt
check "reopened: the same file" cmp -s first.tvproj p.tvproj
"$host" netlist p.tvproj Board > net2.txt 2> err.txt
check "reopened: the same netlist" cmp -s net1.txt net2.txt

# A definition from a block file, edited to another Er; a temporary material changed in the
# project; a conductor that comes to name a material; a removal (its temporary materials go
# with it) and its undo (they come back).
cat > cpw.txt <<'B'
{ 'SubstrateData'
	Name='Coplanar'
	Type=3
	MetalSpecifyType=0
	Dielectric('0.5mm', '6.15', '0.002', '', '')
	DielectricRef(0, '')
	{ 'Metalization'
		Metal('Gold', '', '3um')
		Roughness('')
	} 'Metalization'
} 'SubstrateData'
B
sed "s/'6.15'/'10.2'/" cpw.txt > cpw2.txt
cat > ms.txt <<'B'
{ 'SubstrateData'
	Name='Microstrip'
	Type=0
	MetalSpecifyType=0
	Dielectric('0.508mm', '3.66', '0.0037', '2mm', '0.0', '0.0', '0.0')
	DielectricRef(0, '')
	{ 'Metalization'
		Metal('Copper', '1.72', '35um')
		Roughness('1um')
	} 'Metalization'
} 'SubstrateData'
B
cat > edit.txt <<'S'
substrate-add Board cpw.txt
layout-layers Board Coplanar Stack
substrates Board Coplanar
substrate-edit Board Coplanar cpw2.txt
substrates Board Coplanar
layout-layers Board Coplanar Stack
material-set _temp_6 permeability 2
layout-layers Board Coplanar Stack
substrates Board Coplanar
materials
substrate-edit Board Microstrip ms.txt
layout-layers Board Microstrip Stack
substrates Board Microstrip
materials
remove Board ThinFilm
materials
undo Board
substrates Board ThinFilm
materials
S
"$host" design p.tvproj edit.txt > out3.txt 2> err3.txt
check "edit script runs" test $? -eq 0
check "edit script reports nothing" test ! -s err3.txt
check "the file's definition is added" grep -q "^added 'Coplanar'" out3.txt
check "a coplanar line of values gets its temporary materials" holds out3.txt "substrate 'Coplanar': CPW (kind 3)
  parameters: H=0.5mm Er=6.15 TAND=0.002
  metals by material:
    1: material 'Gold' MET='2.439024390243902' T='3um'
  layer stack, bottom first:
    dielectric '_temp_6' (temporary) thickness '0.5mm'
    ground 'Gold' thickness '3e-06'
  temporary materials: layer 0 '_temp_6'"
check "a changed Er replaces the layer's material under the first free number" holds out3.txt "edited 'Coplanar'
substrate 'Coplanar': CPW (kind 3)
  parameters: H=0.5mm Er=10.2 TAND=0.002"
check "the replacement holds the new Er" grep -q "'_temp_6' permittivity=10.2 dielectric_loss_tangent=0.002$" out3.txt
check "a temporary material edited in the project is made again" bash -c \
  "sed -n \"/^material '_temp_6': permeability=2/,/^materials: /p\" out3.txt | grep -q \"temporary materials: layer 0 '_temp_6'\" &&
   ! grep -q \"'_temp_6' permeability\" out3.txt && ! grep -q \"'_temp_6' permittivity=10.2 .*permeability\" out3.txt"
check "a conductor naming a material drops its temporary material" holds out3.txt "substrate 'Microstrip': MS (kind 0)
  parameters: H=0.508mm Er=3.66 TAND=0.0037 TANM=0.0 MSat=0.0 MRem=0.0 HU=2mm
  metals by material:
    1: material 'Copper' MET='1.724137931034483' T='35um'
  roughness 1um
  layer stack, bottom first:
    ground 'Copper' thickness '0mm'
    dielectric '_temp_2' (temporary) thickness '0.508mm'"
check "the removed definition's temporary materials leave with it" bash -c \
  "sed -n \"/^removed 'ThinFilm'/,/^undo/p\" out3.txt | grep -q \"^materials: \" &&
   ! sed -n \"/^removed 'ThinFilm'/,/^undo/p\" out3.txt | grep -q \"'_temp_[45]'\""
check "its undo brings them back" bash -c \
  "sed -n \"/^undo Remove DataBlock/,\\\$p\" out3.txt | grep -q \"'_temp_4' conductivity\""
check "undo brings the definition back with its materials" holds out3.txt "undo Remove DataBlock
substrate 'ThinFilm': MS (kind 0)"
check "the user's material is never touched" bash -c "test \$(grep -c \"'_TEMP_1' permittivity=1.0006\" out3.txt) -eq 4"

# Errors: a file without a substrate block, an unknown definition.
printf "{ 'temperatureblock'\n\tName='T'\n} 'temperatureblock'\n" > wrong.txt
printf 'substrate-add Board wrong.txt\n' > bad1.txt
"$host" design p.tvproj bad1.txt > /dev/null 2> err4.txt
check "a block of another kind is refused" grep -q "not 'SubstrateData'" err4.txt
printf 'substrates Board Nothing\n' > bad2.txt
"$host" design p.tvproj bad2.txt > /dev/null 2> err5.txt
check "an unknown definition is reported" grep -q "no substrate definition named 'Nothing'" err5.txt
printf 'substrate-add Board missing.txt\n' > bad3.txt
"$host" design p.tvproj bad3.txt > /dev/null 2> err6.txt
check "a missing file is reported" grep -q "cannot read missing.txt" err6.txt
finish
