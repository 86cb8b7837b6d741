#!/usr/bin/env bash
# A property keeps its kind on every route that sets it, and the netlist writes what the
# listing shows. An N-port component's data stays the file button it is (schematic-edit,
# component-prop, the ChangeProperty member), the file given goes into its model statement,
# a name the netlist could not write is refused; a component on nets without a statement
# fails every netlist and analysis, naming it. A port's noise is one setting: its temperature
# as entered and as written go together on every route (component-prop, schematic-edit,
# ChangeProperty, EditPort), through save and reopen; the switch on any route gives the
# statement the dialog's check box gives. A source's model parameter that a route adds first
# is a value: an expression of a design variable netlists as typed, also from a project
# that stored it as a text.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir
printf '! two\n# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n' > a.s2p
cp a.s2p b.s2p

# 1. The N-port component's data file, by each route.
cp "$samples/sample.tvproj" base.tvproj
printf 'nport-component LowNoiseAmp N1 NA a.s2p 1=in 2=out 3=0\nsave\n' > place.txt
"$host" design base.tvproj place.txt > place.out 2>&1
check "data: placed" test $? -eq 0
data_button="Prop('Data', 'Button', 'b.s2p', Flags=0u, Client='NportData')"
while IFS='|' read -r route step; do
  cp base.tvproj r.tvproj
  printf '%s\nsave\n' "$step" > r.txt
  "$host" design r.tvproj r.txt > r.out 2>&1
  check "data by $route: taken" test $? -eq 0
  check "data by $route: still the file button" grep -qF "$data_button" r.tvproj
  "$host" netlist r.tvproj LowNoiseAmp > r.net 2>&1
  check "data by $route: netlisted" test $? -eq 0
  check "data by $route: the file given is the model's" grep -qx ".nport NA 2 file=\"$PWD/b.s2p\"" r.net
  check "data by $route: the component's line" grep -q '^SN1 in out 0 FQMODEL="NA"' r.net
  printf 'save\n' > again.txt
  "$host" design r.tvproj again.txt > /dev/null 2>&1
  check "data by $route: still the file button after reopening" grep -qF "$data_button" r.tvproj
done <<'R'
schematic-edit|schematic-edit LowNoiseAmp N1 Data b.s2p
component-prop|component-prop LowNoiseAmp N1 Data b.s2p
ChangeProperty|automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PropTab Components= [ N1 ] [ @ChangedProps [ @Data Value= b.s2p ] ] ] ]
R
# A name the netlist could not write is refused on each route; the project stays as it was.
for step in "schematic-edit LowNoiseAmp N1 Data 'a\"b.s2p'" "component-prop LowNoiseAmp N1 Data ''" \
  "automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PropTab Components= [ N1 ] [ @ChangedProps [ @Data Value= 'x\"y' ] ] ] ]"; do
  cp base.tvproj r.tvproj
  printf '%s\nsave\n' "$step" > r.txt
  "$host" design r.tvproj r.txt > r.out 2>&1
  check "refused: $step" test $? -ne 0
  check "refused with the reason: $step" grep -q "N-port data of 'N1'" r.out
  check "refused, as it was: $step" cmp -s base.tvproj r.tvproj
done

# 2. A component on nets without a statement (its data stored as a plain text): every
# netlist and analysis fails, naming it; nothing says it succeeded.
sed "s/Prop('Data', 'Button', 'a.s2p', Flags=0u, Client='NportData')/Prop('Data', 'Text', 'a.s2p', Flags=0u)/" \
  base.tvproj > text.tvproj
check "no statement: the fixture" grep -qF "Prop('Data', 'Text', 'a.s2p'" text.tvproj
cp text.tvproj text.before
printf 'text.net text.err text.tvproj LowNoiseAmp\n' > each.txt
while IFS='|' read -r route command; do
  eval "$command" > out.txt 2>&1
  rc=$?
  [ "$route" = "netlist --each" ] && cat text.net text.err >> out.txt 2> /dev/null
  check "no statement, $route: fails" test "$rc" -ne 0
  check "no statement, $route: names the component" grep -q "component 'N1' has no TarvicNetlist template" out.txt
  check "no statement, $route: no success told" bash -c "! grep -q 'succeeded' out.txt"
  check "no statement, $route: the project as it was" cmp -s text.tvproj text.before
done <<'C'
netlist|"$host" netlist text.tvproj LowNoiseAmp
netlist --each|"$host" netlist --each each.txt
analyze|"$host" analyze text.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job"
nport-netlist|printf 'nport-netlist LowNoiseAmp\n' > s.txt && "$host" design text.tvproj s.txt
setup-netlist|printf 'setup-netlist LowNoiseAmp LinearFrequency\n' > s.txt && "$host" design text.tvproj s.txt
C

# 3. The port's noise temperature, by each route: listed and written from one setting.
cat > mix.txt <<'S'
new-design Mix
place-port Mix P1 in
place-port Mix P2 out
port-noise Mix P1 on 300
save
S
cp "$samples/sample.tvproj" mix.tvproj
"$host" design mix.tvproj mix.txt > mix.out 2>&1
check "noise: the design" test $? -eq 0
"$host" netlist mix.tvproj Mix > mix.net 2>&1
check "noise: 300 K written in degrees Celsius" grep -q '^RP1 .* noise=1 noisetemp=26.85 $' mix.net
while IFS='|' read -r route step; do
  cp mix.tvproj r.tvproj
  printf '%s\nports Mix\nsave\n' "$step" > r.txt
  "$host" design r.tvproj r.txt > r.out 2>&1
  check "250 K by $route: taken" test $? -eq 0
  check "250 K by $route: listed" grep -q '^P1: .*, noise on at 250$' r.out
  "$host" netlist r.tvproj Mix > r.net 2>&1
  check "250 K by $route: written" grep -q '^RP1 .* noise=1 noisetemp=-23.15 $' r.net
  printf 'ports Mix\n' > again.txt
  "$host" design r.tvproj again.txt > again.out 2>&1
  check "250 K by $route: listed after reopening" grep -q '^P1: .*, noise on at 250$' again.out
done <<'R'
component-prop|component-prop Mix P1 noisetemporig 250
schematic-edit|schematic-edit Mix P1 noisetemporig 250
ChangeProperty|automation Mix ChangeProperty [ @PropertyEdit [ @PropTab Components= [ P1 ] [ @ChangedProps [ @noisetemporig Value= 250 ] ] ] ]
EditPort|automation Mix EditPort P1 [ @Edit [ @Properties [ @ChangedProps [ @noisetemporig Value= 250 ] ] ] ]
R
# The written temperature given alone is degrees Celsius: the setting follows it.
cp mix.tvproj r.tvproj
printf 'component-prop Mix P1 noisetemp 10\nports Mix\nsave\n' > r.txt
"$host" design r.tvproj r.txt > r.out 2>&1
check "10 C: listed as set" grep -q '^P1: .*, noise on at 10cel$' r.out
"$host" netlist r.tvproj Mix > r.net 2>&1
check "10 C: written" grep -q '^RP1 .* noise=1 noisetemp=10 $' r.net
# A switch that is neither on nor off is refused, the project as it was.
cp mix.tvproj r.tvproj
printf 'component-prop Mix P2 noise 2\nsave\n' > r.txt
"$host" design r.tvproj r.txt > r.out 2>&1
check "noise 2: refused" test $? -ne 0
check "noise 2: the reason" grep -q "the noise switch is 0 (off) or 1 (on)" r.out
check "noise 2: as it was" cmp -s mix.tvproj r.tvproj

# The switch on by any route gives P2 the statement the dialog's check box gives it.
cp mix.tvproj r.tvproj
printf '%s\n' "dialog-edit-port Mix P2 'check 1229=1; click 1'" save > r.txt
"$host" design r.tvproj r.txt > /dev/null 2>&1
"$host" netlist r.tvproj Mix > r.net 2>&1
grep '^RP2 ' r.net > dialog_line.txt
check "switch: the dialog writes noise" grep -q 'noise=1 noisetemp=16.85 $' dialog_line.txt
while IFS='|' read -r route step; do
  cp mix.tvproj r.tvproj
  printf '%s\nsave\n' "$step" > r.txt
  "$host" design r.tvproj r.txt > r.out 2>&1
  check "switch by $route: taken" test $? -eq 0
  "$host" netlist r.tvproj Mix > r.net 2>&1
  check "switch by $route: the dialog's statement" cmp -s dialog_line.txt <(grep '^RP2 ' r.net)
done <<'R'
component-prop|component-prop Mix P2 noise 1
schematic-edit|schematic-edit Mix P2 noise 1
EditPort|automation Mix EditPort P2 [ @Edit [ @Properties [ @NewProps [ @noise Value= 1 ] ] ] ]
port-noise|port-noise Mix P2 on
R

# 4. A source's parameters added first by a step, an expression of a design variable.
cat > src.txt <<'S'
place-source Mix V2 VSIN a 0
design-variable Mix x 2
source-set Mix VSIN1 f '2*x'
source-set Mix VSIN1 td '2*x'
source-set Mix VSIN1 phs '2*x'
save
S
cp mix.tvproj s.tvproj
"$host" design s.tvproj src.txt > s.out 2>&1
check "source: parameters set" test $? -eq 0
check "source: stored as values" test "$(grep -c "Prop('\(f\|td\|phs\)', 'Value', '2\*x'" s.tvproj)" -eq 3
"$host" netlist s.tvproj Mix > s.net 2>&1
check "source: netlisted" test $? -eq 0
check "source: the expressions as typed" test "$(grep '^VSIN:V2 ' s.net | grep -o "'2\*x'" | wc -l)" -eq 3
# A project that stored such a parameter as a text netlists the same way.
sed "s/Prop('f', 'Value', '2\*x', Flags=2u, Units='[^']*')/Prop('f', 'Text', '2*x', Flags=2u)/" s.tvproj > t.tvproj
check "source: the stored text fixture" grep -qF "Prop('f', 'Text', '2*x', Flags=2u)" t.tvproj
"$host" netlist t.tvproj Mix > t.net 2>&1
check "source: a stored text netlisted" test $? -eq 0
check "source: a stored text written as the value" cmp -s s.net t.net
# component-prop adds one as a value too.
cp mix.tvproj c.tvproj
printf "place-source Mix V2 VSIN a 0\ndesign-variable Mix x 2\ncomponent-prop Mix V2 f '2*x'\nsave\n" > c.txt
"$host" design c.tvproj c.txt > c.out 2>&1
check "source by component-prop: taken" test $? -eq 0
check "source by component-prop: a value" grep -q "Prop('f', 'Value', '2\*x'" c.tvproj
"$host" netlist c.tvproj Mix > c.net 2>&1
check "source by component-prop: written as typed" grep -q "^VSIN:V2 a 0 .*'2\*x'" c.net

# 5. A button naming a data block (a line's substrate): a text binds it to the block of that
# name on each route, listed and saved alike; a name of no block is refused.
cat > sub.txt <<'S'
new-design Top
add-substrate Top S
add-substrate Top Alumina
schematic-place Top T1 tline
bind-prop Top T1 sub S
save
S
"$host" design sub.tvproj sub.txt > sub.out 2>&1
check "substrate: the design" test $? -eq 0
while IFS='|' read -r route step; do
  cp sub.tvproj r.tvproj
  printf '%s
line-props Top
save
' "$step" > r.txt
  "$host" design r.tvproj r.txt > r.out 2>&1
  check "substrate by $route: taken" test $? -eq 0
  check "substrate by $route: listed" grep -q "^T1: sub 'Alumina'" r.out
  check "substrate by $route: saved" grep -q "Prop('sub', 'Button', 'Alumina'" r.tvproj
  cp sub.tvproj r.tvproj
  printf '%s
save
' "${step/Alumina/Nope}" > r.txt
  "$host" design r.tvproj r.txt > r.out 2>&1
  check "substrate by $route: no such block refused" test $? -ne 0
  check "substrate by $route: the reason" grep -q "'Nope' names no substrate definition" r.out
  check "substrate by $route: as it was" cmp -s sub.tvproj r.tvproj
done <<'R'
schematic-edit|schematic-edit Top T1 sub Alumina
component-prop|component-prop Top T1 sub Alumina
ChangeProperty|automation Top ChangeProperty [ @PropertyEdit [ @PropTab Components= [ T1 ] [ @ChangedProps [ @sub Value= Alumina ] ] ] ]
R

# The samples netlist as they did.
for p in sample noise-amp; do
  cp "$samples/$p.tvproj" "s_$p.tvproj"
done
"$host" netlist s_noise-amp.tvproj NoiseAmp > na.net 2>&1
check "samples: a bare stored element is still only told of" test $? -eq 0
finish
