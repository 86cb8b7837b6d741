#!/usr/bin/env bash
# What a step leaves in a design is what the design reopens with: each row runs its step on a
# copy of a small fixture (a placed source, port sources, a design variable), lists the design
# and saves it; reopened, the design lists the same, a second save writes the same bytes, and
# the row's text is there both times (a text after '!' is there neither time). The texts say
# which of the two forms is the sound one: the form the stored design has.
set -u
host="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# STEP | TEXT (of the listings and the netlist, or of the saved file with 'file:')
cat > rows.txt <<'T'
schematic-delete LowNoiseAmp Port2 | !Port2: number
schematic-delete LowNoiseAmp Port2 | !RPort2
source-delete LowNoiseAmp vdc1 v | vdc:V1 vdd 0 0 
source-set LowNoiseAmp vdc1 v w*2 | vdc:V1 vdd 0 'w*2' 
schematic-edit LowNoiseAmp Port2 iz 50ohm | file:Prop('iz', 'Value', '50ohm', Flags=2u, Units='Ohm')
schematic-edit LowNoiseAmp Port2 iz 50ohm | RPort2 out 0 PORTNUM=2 RZ=75 IZ=50 
schematic-edit LowNoiseAmp Port1 ry 20mS | file:Prop('ry', 'Value', '20mS', Flags=2u, Units='S')
source-item-rename LowNoiseAmp Drive X | source X
source-item-rename LowNoiseAmp Drive X | VX inet_0 inet_1 SIN(
source-rename LowNoiseAmp Drive Y | source Y
source-set LowNoiseAmp Drive df w | SIN(0 1 1000000000 0 'w' '0*57.295779513082320')
source-set LowNoiseAmp Drive f w*2 | SIN(0 1 'w*2' 0 0 '0*57.295779513082320')
source-set LowNoiseAmp Drive phs w+1 | SIN(0 1 1000000000 0 0 '(w+1)*57.295779513082320') AC '1*2' 0
source-set LowNoiseAmp Drive ACMAG 2*w | AC '(2*w)*2' 0
automation LowNoiseAmp EditSource Drive [ @Edit [ @Properties [ @ChangedProps [ @acphase Value= w ] ] ] ] | AC '1*2' 'w'
source-item-edit LowNoiseAmp Drive 'text 1121=1,1=2*w; click 1' | SIN(0 '2*w' 1000000000
source-set LowNoiseAmp P1 v2 w*2 | PULSE(0 'w*2' 0
source-set LowNoiseAmp D1 v w | DC='w' AC
component-prop LowNoiseAmp V1 v 2*w | vdc:V1 vdd 0 '2*w' 
T

cp "$here/../samples/sample.tvproj" fixture.tvproj
cat > fixture.txt <<'S'
place-source LowNoiseAmp V1 vdc vdd 0
port-add-source LowNoiseAmp Port1 vssin Drive
port-add-source LowNoiseAmp Port1 vspulse P1
port-add-source LowNoiseAmp Port1 vsdc D1
design-variable LowNoiseAmp w 1mm
save
S
"$host" design fixture.tvproj fixture.txt < /dev/null > /dev/null 2> err.txt
check "the fixture is made" test $? -eq 0

listings() {
  for s in list ports sources nport-netlist; do echo "$s LowNoiseAmp"; done
}
has() { # text, listing file, saved file
  case "$1" in
    '!'*) ! grep -qF -- "${1#!}" "$2" ;;
    file:*) grep -qF -- "${1#file:}" "$3" ;;
    *) grep -qF -- "$1" "$2" ;;
  esac
}

while IFS='|' read -r step text; do
  step="${step% }"; text="${text# }"
  cp fixture.tvproj p.tvproj
  { printf '%s\n' "$step"; listings; echo save; } > step.txt
  "$host" design p.tvproj step.txt < /dev/null > out1.txt 2>> err.txt
  check "$step: runs" test $? -eq 0
  cp p.tvproj first.tvproj
  { listings; echo save; } > reopen.txt
  "$host" design p.tvproj reopen.txt < /dev/null > out2.txt 2>> err.txt
  check "$step: the reopened design runs" test $? -eq 0
  # The step's own line comes first; the rest lists the design.
  tail -n "$(wc -l < out2.txt)" out1.txt > before.txt
  check "$step: reopened, the design lists the same" cmp -s before.txt out2.txt || diff before.txt out2.txt | head -6
  check "$step: saved again, the file is the same" cmp -s first.tvproj p.tvproj || diff first.tvproj p.tvproj | head -6
  check "$step: '$text' before reopening" has "$text" before.txt first.tvproj
  check "$step: '$text' after reopening" has "$text" out2.txt p.tvproj
done < rows.txt
check "nothing told on the way" test ! -s err.txt

# A stored value that names no variable of the design reads as no value: it is written as the
# expression it is, quoted (parenthesised inside the template's own quotes), whole and kept;
# the template takes none of its operators for its own.
cp fixture.tvproj p.tvproj
sed -i "s/Prop('df', 'Value', '0.'/Prop('df', 'Value', 'nosuch*3'/; s/Prop('phs', 'Value', '0.'/Prop('phs', 'Value', 'nosuch+1'/" p.tvproj
check "the stored values are in place" test "$(grep -c "nosuch" p.tvproj)" -eq 2
cp p.tvproj stored.tvproj
{ listings; echo save; } > reopen.txt
"$host" design p.tvproj reopen.txt < /dev/null > out1.txt 2> err.txt
check "the design with the stored values runs" test $? -eq 0
check "the stored values are written whole" \
  grep -qF "SIN(0 1 1000000000 0 'nosuch*3' '(nosuch+1)*57.295779513082320') AC '1*2' 0" out1.txt
check "saved again, the stored values are kept" cmp -s stored.tvproj p.tvproj

finish
