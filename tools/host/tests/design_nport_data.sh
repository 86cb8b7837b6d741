#!/usr/bin/env bash
# N-port data of a circuit design through the host: free N-port data blocks added, edited and
# removed with undo and redo and shown in the "Data" folder; components holding N-port data;
# a block a port terminates on cannot be removed; the project saves, reopens and saves
# unchanged; the netlist writes one model statement per data name, also for components and
# blocks written into a project by hand.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
add-nport-data Amp Load 'c:/data/load.ts' 1
add-nport-data Amp Load 'l2.ts' 1
edit-nport-data Amp Load1 Filter 'f x.ts' 2
list Amp
undo Amp
list Amp
redo Amp
remove Amp Filter
undo Amp
nport-component Amp N1 Amp amp.ts 1=a 2=b
nport-component Amp N2 Amp amp.ts 1=b 2=c
place-port Amp P1 a
component-prop Amp P1 term Load
tree Amp
list Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "added" grep -qx "added 'Load'" out.txt
check "taken name counts on" grep -qx "added 'Load1'" out.txt
check "edited" grep -qx "edited 'Filter'" out.txt
# A data file is written as the engine opens it: a name relative to the project is the full
# path in the project's folder.
here="$(pwd -P)"
check "edit listed with its statement" grep -qF "NportData 'Filter': .nport Filter 2 file=\"$here/f x.ts\"" out.txt
check "undo brings the old data back" grep -qF "NportData 'Load1': .nport Load1 1 file=\"$here/l2.ts\"" out.txt
check "Data folder lists the blocks" holds out.txt $'  Data\n    Load\n    Filter'
check "undone removal is back" test "$(grep -c "NportData 'Filter'" out.txt)" -eq 2
check "no assertion" test ! -s err.txt
check "saved as a block" grep -q "NportData" p.tvproj
check "component data saved" grep -q "NportData" p.tvproj

printf 'list Amp\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened" grep -qF "NportData 'Load': .nport Load 1 file=\"c:/data/load.ts\"" out2.txt
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj

"$host" netlist q.tvproj Amp > net.txt 2> neterr.txt
check "netlist written" test $? -eq 0
check "free block's statement" test "$(grep -cxF '.nport Load 1 file="c:/data/load.ts"' net.txt)" -eq 1
# (A double quote in the name refuses the netlist: design_netlist_texts.sh.)
check "a blank stays inside the file's quotes" grep -qxF ".nport Filter 2 file=\"$here/f x.ts\"" net.txt

# Refusals: renaming, a bad port count, an unknown block; the project is unchanged.
for step in "rename Amp Filter F2" "add-nport-data Amp X x.ts many" "edit-nport-data Amp Nope A a.ts 1"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp q.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s q.tvproj s.tvproj
  fi
done
# A block a port terminates on cannot be removed.
(grep -v '^save$' build.txt; echo 'remove Amp Load') > term.txt
"$host" design t.tvproj term.txt > /dev/null 2> err.txt
check "termination block kept" test $? -ne 0
check "removal refusal named" grep -q "'Load' is in use and cannot be removed" err.txt

# Written by hand: two components on one data file and a free block with its data items.
cat > hand.tvproj <<'P'
{ 'TarvicProject'
	{ 'Design'
		name='Top'
		{ 'Circuit'
			Name='Top'
			{ 'Component'
				ID='N1'
				Pin('1', Net='in')
				Pin('2', Net='a')
				{ 'Properties'
					Prop('Data', 'Button', 'amp.ts', Client='NportData')
				} 'Properties'
			} 'Component'
			{ 'Component'
				ID='N2'
				Pin('1', Net='a')
				Pin('2', Net='out')
				{ 'Properties'
					Prop('Data', 'Button', 'amp.ts', Client='NportData')
				} 'Properties'
			} 'Component'
		} 'Circuit'
		{ 'TarvicCircuit'
			InstanceName='Top'
			ID=1
		} 'TarvicCircuit'
		{ 'ControlBlocks'
			{ 'NportData'
				Name='Load'
				Dynamic=false
				DynamicIcon=3502u
				Ports=1
				File='load.ts'
				Kind=1
				Id=''
			} 'NportData'
		} 'ControlBlocks'
	} 'Design'
} 'TarvicProject'
P
"$host" netlist hand.tvproj Top > hand.txt 2> handerr.txt
check "hand-written netlist" test $? -eq 0
check "hand-written block" test "$(grep -cxF ".nport Load 1 file=\"$here/load.ts\"" hand.txt)" -eq 1
# A component's pins are its ports' and, last, the reference's: two pins are one port.
check "two components on one data name: one line" test "$(grep -cxF ".nport amp 1 file=\"$here/amp.ts\"" hand.txt)" -eq 1
# Netlisting changes nothing of the design: components of N-port data placed without a
# template are written by the line their data make, and a save after each netlist route stores
# what the save before it did; the netlist command writes the same line.
cat > routes.txt <<'S'
add-dc Amp DC1
save r0.tvproj
nport-netlist Amp
save r1.tvproj
setup-netlist Amp DC1
save r2.tvproj
nport-template Amp N1
S
cp p.tvproj routes.tvproj
"$host" design routes.tvproj routes.txt > routes.out 2> routes.err
check "netlist routes run" test $? -eq 0
check "the component's line made from its data" grep -qx 'SN1 a b FQMODEL="Amp" Zo=50' routes.out
check "a netlist listing stores nothing" cmp -s r0.tvproj r1.tvproj
check "a setup's netlist stores nothing" cmp -s r1.tvproj r2.tvproj
check "no template was written into the component" grep -qx 'template of N1: none' routes.out
"$host" netlist r2.tvproj Amp > routes-netlist.txt 2>&1
check "the netlist command writes the same line" grep -qx 'SN1 a b FQMODEL="Amp" Zo=50' routes-netlist.txt
finish
