#!/usr/bin/env bash
# A design instance's project tree through the host: its folders, one item per data block,
# rename, delete, cut, copy and paste through the tree items with undo and redo, the
# instance-name check, the folder menus, and a project with a schematic and a sub-design
# instance that saves, reopens and saves unchanged.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > tree.txt <<'S'
new-design Amp
add-temperature Amp Room 25cel
add-temperature Amp Hot 85cel
add-include Amp Models 'm.cir'
tree Amp
tree-rename Amp Room Cold
refused tree-rename Amp Cold HOT
tree-copy Amp Hot
tree-paste Amp
tree-cut Amp Models
tree-delete Amp Cold
tree Amp
undo Amp
undo Amp
tree Amp
redo Amp
tree-paste Amp
list Amp
check-name Amp Good
check-name Amp Bad+1
folder-menus Amp
save
S
"$host" design p.tvproj tree.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
# The first tree: the five folders, then one item per block in order.
expected_tree=$'Amp\n  Analysis\n  Results\n  Excitations\n  Ports\n  Data\n    Room\n    Hot\n    Models'
check "folders and blocks" holds out.txt "$expected_tree"
check "taken name leaves the block" grep -q "temperatureblock 'Cold'" out.txt
check "paste gets a free name" grep -q "temperatureblock 'Hot1'" out.txt
check "undo brings cut and deleted back" holds out.txt $'    Hot1\n    Cold\n    Models'
check "undo texts" grep -q "undo Cut Data Block" out.txt
check "valid name" grep -q "instance name 'Good' valid" out.txt
check "refused name with 24637" grep -q "error 24637: .*'+'" out.txt
check "Data folder menu" grep -q "34422  Add N&etlist File" out.txt
check "Analysis folder menu" grep -q "38454 Analy&ze" out.txt
check "excitation entries" grep -q "38442 Port with reference" out.txt
check "instance saved" grep -q "InstanceName='Amp'" p.tvproj

# An empty name is refused without a command.
printf "tree-rename Amp Hot ''\n" > empty.txt
cp p.tvproj e.tvproj
"$host" design e.tvproj empty.txt > /dev/null 2> err.txt
check "empty tree rename refused" grep -q "the rename is refused" err.txt

cat > h.tvproj <<'P'
{ 'TarvicProject'
	{ 'Design'
		name='Top'
		{ 'Circuit'
			Name='Top'
			{ 'Component'
				ID='U1'
				Pin('a', Net='n1')
			} 'Component'
		} 'Circuit'
		{ 'TarvicCircuit'
			InstanceName='Top'
			ID=1
		} 'TarvicCircuit'
	} 'Design'
	{ 'Design'
		name='Filter'
		{ 'RFICCircuit'
			InstanceName='U1'
			ID=2
			ParentID=1
		} 'RFICCircuit'
	} 'Design'
} 'TarvicProject'
P
printf 'tree Top\nsave\n' > show.txt
"$host" design h.tvproj show.txt > out3.txt 2>&1
check "sub-design instance under its parent" holds out3.txt $'  Data\n  U1\n    Analysis'
check "schematic kept" grep -q "Pin('a', Net='n1')" h.tvproj
cp h.tvproj h2.tvproj
"$host" design h2.tvproj show.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s h.tvproj h2.tvproj

finish
