#!/usr/bin/env bash
# Components whose properties name data blocks, through the host: lines placed on the
# schematic of a design and of its sub-design name a substrate; renaming, removing and
# undoing and redoing the substrate commands move what they show; the "sub" button's dialog
# chooses another; a definition's button refuses; ports and sources placed and deleted on
# the schematic follow; a property edit through the property editor.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Top
new-design Sub
sub-design Sub Top
add-substrate Top S
add-substrate Sub S
add-substrate Top Alumina
schematic-place Top T1 tline
bind-prop Top T1 sub s
schematic-place Sub U1 tline
bind-prop Sub U1 sub S
schematic-place Sub U2 tline
bind-prop Sub U2 sub Alumina
line-props Top
line-props Sub
rename Top S R
line-props Top
line-props Sub
undo Top
line-props Top
redo Top
line-props Top
undo Top
remove Sub S
line-props Sub
undo Sub
rename Top S R2
line-props Sub
undo Top
redo Sub
rename Top S R3
line-props Sub
press-button Top T1 sub 'dialog 3141: select 1006=Alumina; click 1'
line-props Top
press-button Top T1 noise 'dialog 3142: click 1'
schematic-place Top P1 defaultinterfaceport
schematic-place Top P2 defaultinterfaceport
schematic-place Top P3 defaultinterfaceport
schematic-delete Top P3
schematic-restore-port Top P3 5
ports Top
schematic-place Top V1 vdc
sources Top
schematic-delete Top V1
sources Top
schematic-edit Top T1 W 2mm
undo Top
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "nothing reported" test ! -s err.txt
check "lines show their substrates" holds out.txt "T1: sub 'S', noise '', file 'data.s2p', VComp 'Choose Model'
U1: sub 'S', noise '', file 'data.s2p', VComp 'Choose Model'
U2: sub 'Alumina', noise '', file 'data.s2p', VComp 'Choose Model'
"
check "rename moves the top line, not the sub-design's own" holds out.txt "renamed 'S' to 'R'
T1: sub 'R', noise '', file 'data.s2p', VComp 'Choose Model'
U1: sub 'S', noise '', file 'data.s2p', VComp 'Choose Model'
U2: sub 'Alumina'"
check "undo of the rename" holds out.txt "undo Rename DataBlock
T1: sub 'S'"
check "redo of the rename" holds out.txt "redo Rename DataBlock
T1: sub 'R'"
# After the removal U1 shows the parent's substrate, after its undo its own again (which a
# rename of the parent's leaves alone), after its redo the parent's again.
check "removal falls back on the parent's, undo and redo follow" holds out.txt "removed 'S'
U1: sub 'S', noise '', file 'data.s2p', VComp 'Choose Model'
U2: sub 'Alumina', noise '', file 'data.s2p', VComp 'Choose Model'
undo Remove DataBlock
renamed 'S' to 'R2'
U1: sub 'S', noise '', file 'data.s2p', VComp 'Choose Model'
U2: sub 'Alumina', noise '', file 'data.s2p', VComp 'Choose Model'
undo Rename DataBlock
redo Remove DataBlock
renamed 'S' to 'R3'
U1: sub 'R3'"
check "the dialog chooses" holds out.txt "'sub' of 'T1' changed
T1: sub 'Alumina'"
check "noise devices: none to choose" grep -q "'noise' of 'T1' changed" out.txt
check "ports placed and restored" holds out.txt "P1: number 1"
check "restored port keeps the number it is given" grep -q "^P3: number 5" out.txt
check "source placed" grep -q "V1" out.txt
check "saved" test -s p.tvproj
check "the saved line names its substrate" grep -q "Prop('sub', 'Button', 'Alumina'" p.tvproj

cat > def.txt <<'S'
new-design D
schematic-place D T1 tline
press-button D T1 sub 'dialog 3141: click 2'
S
"$host" design q.tvproj def.txt > out2.txt 2> err2.txt
check "cancelled choice changes nothing" grep -q "'sub' of 'T1' unchanged" out2.txt

finish
