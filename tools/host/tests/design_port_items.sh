#!/usr/bin/env bash
# Ports and sources through their project-tree items: their properties in the property
# editor, the excitation menu, renames (a taken name refused with its message), edits in
# the port and source dialogs committed as one command (nothing on Cancel), deleting a
# source and a port (a port with sources only after Yes), undo and redo of all of it, the
# recorded port and source edits played back, and SPICE data imported as a definition.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

printf '* amplifier\n.SUBCKT amp in out\n+ gnd params: gain=2\nR1 in out 50\n.ends\n' > amp.sp
cat > build.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Out out
port-add-source Amp In vssin Drive
port-add-source Amp In vsdc Bias
port-item-select Amp In
source-item-select Amp Drive
source-item-menu Amp Drive
port-item-rename Amp In in
port-item-rename Amp In Input
port-item-select Amp In
undo Amp
redo Amp
source-item-rename Amp Drive Main
ports Amp
undo Amp
ports Amp
redo Amp
port-item-edit Amp In 'text 1110=5; click 2'
ports Amp
port-item-edit Amp In 'text 1110=5; text 1105=25; click 1'
ports Amp
source-item-edit Amp Main 'text 1119=Vin; click 1'
sources Amp
undo Amp
undo Amp
ports Amp
sources Amp
replay Amp 4
replay Amp 5
ports Amp
sources Amp
source-item-delete Amp Bias
ports Amp
port-item-delete Amp In no
ports Amp
port-item-delete Amp In yes
ports Amp
sources Amp
undo Amp
ports Amp
undo Amp
ports Amp
script Amp
import-spice Amp Amp1 amp.sp
spice-definitions Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "port properties in the editor" grep -q "^properties of 'In': tab 1$" out.txt
check "source properties in two tabs" grep -q "^properties of 'Drive': tab 1 tab 7$" out.txt
check "excitation menu" holds out.txt $'38441 In-Circuit Voltage Source\n38440 In-Circuit Current Source\n38442 Port with reference\nserved by 1 command target\n'
check "own name in another case" grep -q '^script Port.RenamePort "In", "in"$' out.txt
check "netlist name follows the rename" grep -q '^  InterfacePort = Input$' out.txt
check "undo and redo of the rename" holds out.txt $'undo Rename Port\nredo Rename Port\n'
check "source renamed in the port" grep -q '^In: number 1, .*, source Main, source Bias$' out.txt
check "cancelled dialog changes nothing" holds out.txt $'  dialog 248 Cancel\nIn: number 1, '
check "port dialog committed" grep -q '^In: number 5, reference none, impedance 25Ohm + j(0Ohm), .*, source Main, source Bias$' out.txt
check "source dialog committed" grep -q '^In: number 5, .*, source Vin, source Bias$' out.txt
check "source renamed by its dialog" grep -q '^Vin: kind 2, polarity 1, port In,' out.txt
check "edits undone" grep -q '^undo ChangeSourceProperty$' out.txt
check "port edit recorded" grep -q '^script Port.ChangePortProperty "In", {Properties={.*ChangedProps={.*pnum={Value="5"' out.txt
check "source edit recorded" grep -q '^script Source.ChangeSourceProperty "Main", Source={Properties={ChangedProps={.*Name={Value="Vin"' out.txt
check "edits played back" holds out.txt $'replayed Port.ChangePortProperty\nreplayed Source.ChangeSourceProperty\n'
check "played port edit" test "$(grep -c '^In: number 5, reference none, impedance 25Ohm' out.txt)" -ge 2
check "source deleted from its port" grep -q '^In: number 5, .*, source Vin$' out.txt
check "port delete asks" grep -q '^  asked: Deleting a port will delete all port sources as well.  Are you sure?$' out.txt
check "no keeps the port" grep -q "^item 'In' kept$" out.txt
check "yes deletes it" grep -q "^item 'In' deleted$" out.txt
check "undo brings the port back" holds out.txt $'undo Delete Port\nOut: number 2, reference none, impedance 50Ohm + j(0Ohm), symbol defaultinterfaceport\nIn: number 5,'
check "delete port recorded" grep -q '^script Port.DeletePort "In"$' out.txt
check "delete source recorded" grep -q '^script Source.DeleteSource "Bias"$' out.txt
check "SPICE definition" grep -q '^Amp1: pins in out gnd$' out.txt

# Refused steps, one run each: the script stops at the refusal with its reason.
refused() { # name, expected error text, steps...
  local name="$1" want="$2"; shift 2
  printf '%s\n' "$@" > bad.txt
  "$host" design p.tvproj bad.txt > bad.out 2> bad.err
  check "$name refused" test $? -ne 0
  check "$name reason" grep -q "$want" bad.err bad.out
}
refused "a port name taken by another port" "the rename is refused" "port-item-rename Amp In OUT"
refused "a source name taken by another source" "the rename is refused" "source-item-rename Amp Vin bias"
refused "an unreadable SPICE file" "cannot open the SPICE file 'missing.sp'" "import-spice Amp Amp2 missing.sp"
refused "a SPICE file without a sub-circuit" "holds no sub-circuit" "import-spice Amp Amp3 build.txt"
refused "a replay past the record" "replay: expected the number of a recorded command" "replay Amp 1"
printf 'port-item-rename Amp In OUT\n' > bad.txt
"$host" design p.tvproj bad.txt > bad.out 2>&1
check "taken name message" grep -q '^  asked: The specified name is invalid$' bad.out
finish
