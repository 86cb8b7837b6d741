#!/usr/bin/env bash
# A value of another kind is never stored: a unit whose name only begins like one of the
# field's units (3F in a temperature field, 5mH in a frequency field) is refused with
# "Invalid unit type." and the project is saved unchanged; the port dialog opens a port
# that stores only the real part of its impedance and takes OK without a change, refuses
# termination values of another kind or not real, and keeps a stored pin reference; a
# noise-source frequency of another kind goes back as it was; the DC bias display finds
# its setup by its own name.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
sample="$here/../samples/sample.tvproj"

# The sample as this build saves it, the reference for "nothing changed".
cp "$sample" base.tvproj
printf 'save\n' > save.txt
"$host" design base.tvproj save.txt > /dev/null 2>&1
check "sample saved" test $? -eq 0
"$host" netlist base.tvproj LowNoiseAmp > base_net.txt 2>&1
check "sample netlisted" test $? -eq 0

# 3F in the port's noise temperature and in the temperature dialog: refused, cancelled.
cp base.tvproj p.tvproj
cat > farad.txt <<'S'
refused dialog-edit-port LowNoiseAmp Port1 'check 1229=1; text 1106=0; text 1233=3F; click 1'
refused design-command LowNoiseAmp 34408 'text 1319=T3; text 1320=3F; click 1'
save
S
"$host" design p.tvproj farad.txt > out.txt 2> err.txt
check "farad: runs" test $? -eq 0
check "farad: the port's temperature refused" \
  holds out.txt $'  dialog 248 Cancel\n    problem: control 1 did not take the action\n    box: Invalid unit type.\n'
check "farad: the temperature refused" \
  holds out.txt $'  dialog 184 Cancel\n    problem: control 1 did not take the action\n    box: Invalid unit type.\n'
check "farad: saved unchanged" cmp -s base.tvproj p.tvproj
"$host" netlist p.tvproj LowNoiseAmp > net.txt 2>&1
check "farad: netlist unchanged" cmp -s base_net.txt net.txt
check "farad: no noise temperature" test "$(grep -c 'noisetemp=' net.txt)" -eq 0
cp base.tvproj q.tvproj
printf '%s\n' "dialog-edit-port LowNoiseAmp Port1 'check 1229=1; text 1106=0; text 1233=3kel; click 1'" save > kelvin.txt
"$host" design q.tvproj kelvin.txt > out_k.txt 2>&1
check "kelvin: accepted" holds out_k.txt $'  dialog 248 OK\n'
check "kelvin: stored" grep -q "Prop('noisetemporig', 'Text', '3kel'" q.tvproj

# The port dialog: Port2 stores rz 75 and no iz; OK without a change leaves it so.
cp base.tvproj r.tvproj
printf '%s\n' "port-item-edit LowNoiseAmp Port2 'click 1'" 'ports LowNoiseAmp' save > port2.txt
"$host" design r.tvproj port2.txt > out_p.txt 2> err_p.txt
check "port2: runs" test $? -eq 0
check "port2: OK" holds out_p.txt $'  dialog 248 OK\n'
check "port2: no message" test "$(grep -c 'box:' out_p.txt)" -eq 0
check "port2: impedance as it was" grep -q '^Port2: number 2, reference none, impedance 75 + j(-)' out_p.txt
"$host" netlist r.tvproj LowNoiseAmp > net_p.txt 2>&1
check "port2: port lines unchanged" cmp -s <(grep '^RPort' base_net.txt) <(grep '^RPort' net_p.txt)
check "port2: RZ 75, IZ 0" grep -q '^RPort2 .* RZ=75 IZ=0 ' net_p.txt

# Re/Im of another kind or not real: refused, nothing written.
cp base.tvproj s.tvproj
cat > terms.txt <<'S'
refused dialog-edit-port LowNoiseAmp Port1 'text 1105=50GHz; click 1'
refused dialog-edit-port LowNoiseAmp Port1 'text 1105=3ns; click 1'
refused dialog-edit-port LowNoiseAmp Port1 'text 1106=20mS; click 1'
refused dialog-edit-port LowNoiseAmp Port1 'text 1105=50+j10; click 1'
refused dialog-edit-port LowNoiseAmp Port1 'select 1144=Admittance; text 1105=50Ohm; click 1'
save
S
"$host" design s.tvproj terms.txt > out_t.txt 2> err_t.txt
check "terms: runs" test $? -eq 0
check "terms: all refused" test "$(grep -c '^  dialog 248 Cancel$' out_t.txt)" -eq 5
check "terms: the field named" holds out_t.txt $"    box: The Re value '50+j10' is not a valid impedance."
check "terms: an admittance in ohms" holds out_t.txt $"    box: The Re value '50Ohm' is not a valid admittance."
check "terms: saved unchanged" cmp -s base.tvproj s.tvproj
cat > kinds.txt <<'S'
dialog-edit-port LowNoiseAmp Port1 'text 1105=0.05kOhm; text 1106=-3ohm; click 1'
dialog-edit-port LowNoiseAmp Port2 'select 1144=Admittance; text 1105=20mS; text 1106=0; click 1'
save
S
"$host" design s.tvproj kinds.txt > out_k2.txt 2>&1
check "kinds: accepted" test "$(grep -c '^  dialog 248 OK$' out_k2.txt)" -eq 2
"$host" netlist s.tvproj LowNoiseAmp > net_s.txt 2>&1
check "kinds: port 1 line" grep -q '^RPort1 .* RZ=50 IZ=-3 ' net_s.txt
check "kinds: port 2 line" grep -q '^RPort2 .* RZ=50 IZ=0 ' net_s.txt
check "kinds: no blank or comma inside a value" \
  test "$(cat net_s.txt net_p.txt | grep -cE '(RZ|IZ)=[^ ]*[(,]')" -eq 0
# A stored pin reference of a field-solver N-port that is not the port's own pin: OK
# without a change keeps "RefImpedance" and its "term" byte for byte.
cp "$here/lib/two_port_nport.txt" nport.txt
"$host" network pack nport.txt > packed.txt 2> err.txt
check "reference: N-port data packed" test $? -eq 0
cat > refs.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Mid mid
place-nport Amp NP1 NPort packed.txt A=in B=mid
component-prop Amp In RefImpedance 'NPort;NP1(B)'
component-prop Amp In term '"NPort;NP1(B):Amp"'
save
port-item-edit Amp In 'click 1'
save ref_ok.tvproj
S
"$host" design ref.tvproj refs.txt > out_r.txt 2> err_r.txt
check "reference: runs" test $? -eq 0
check "reference: OK without a change" holds out_r.txt $'  dialog 248 OK\n'
grep -E "Prop\('(RefImpedance|term)'" ref.tvproj > stored.txt
check "reference: stored" grep -qF "Prop('RefImpedance', 'Text', 'NPort;NP1(B)'" stored.txt
check "reference: its term" grep -qF "Prop('term', 'Text', '\"NPort;NP1(B):Amp\"'" stored.txt
grep -E "Prop\('(RefImpedance|term)'" ref_ok.tvproj > again.txt
check "reference: kept byte for byte" cmp -s stored.txt again.txt

# A noise-source frequency typed as a time is refused at OK, naming it: the block keeps its
# lines; the rows typed again as frequencies are stored, and kept through OK and reopening.
cat > noise.txt <<'S'
new-design Amp
add-noise Amp N1
block-item-edit Amp N1 'select 1250=Specify PN & AM; text 1247=0,0=5ns; text 1247=0,2=-80; text 1247=0,3=-120; text 1247=1,0=2; text 1247=1,1=kHz; text 1247=1,2=-90; text 1247=1,3=-130; click 1; click 2'
save n_refused.tvproj
block-item-edit Amp N1 'select 1250=Specify PN & AM; text 1247=0,0=1; text 1247=0,1=kHz; text 1247=0,2=-80; text 1247=0,3=-120; text 1247=1,0=2; text 1247=1,1=kHz; text 1247=1,2=-90; text 1247=1,3=-130; click 1'
save
S
"$host" design n.tvproj noise.txt > out_n.txt 2>&1
check "noise: runs" test $? -eq 0
check "noise: the time refused, named" grep -q "Noise source 'N1': the offset '5ns' is not a frequency." out_n.txt
check "noise: nothing stored from the refused table" grep -qF "noisedata()" n_refused.tvproj
check "noise: lines stored" grep -qF "noisedata('FDEV=1kHz 2kHz ', 'PN=-80 -90 ', 'AN=-120 -130 ')" n.tvproj
cp n.tvproj n_first.tvproj
printf '%s\n' "block-item-edit Amp N1 'click 1'" save > noise_again.txt
"$host" design n.tvproj noise_again.txt > out_n2.txt 2>&1
check "noise: reopened with OK" holds out_n2.txt $'  dialog 158 OK\n'
check "noise: lines as they were" grep -qF "noisedata('FDEV=1kHz 2kHz ', 'PN=-80 -90 ', 'AN=-120 -130 ')" n.tvproj

# DC setups "OP2" and "OP", the bias display on "OP": reopened and OK without a change, it
# still names "OP" with its own value; a stored name that only begins "OP2" finds it.
cat > dc.txt <<'S'
new-design Amp
place-port Amp P1 in
place-source Amp V1 vdc vdd 0
add-dc Amp OP2 'vdd=LIN 0 1 0.5'
add-dc Amp OP 'vdd=2 3'
design-command Amp 55512 'check 1552=1; select 1216=OP; text 1247=0,1=3; click 1'
save
S
"$host" design d.tvproj dc.txt > out_d.txt 2> err_d.txt
check "dc: runs" test $? -eq 0
check "dc: OP chosen" grep -q "Other(true, true, true, 'OP')" d.tvproj
check "dc: its value" grep -q "Sweeps('vdd', '3')" d.tvproj
printf '%s\n' "design-command Amp 55512 'click 1'" save > dc_again.txt
"$host" design d.tvproj dc_again.txt > out_d2.txt 2>&1
check "dc: reopened with OK" holds out_d2.txt $'  dialog 333 OK\n'
check "dc: still OP" grep -q "Other(true, true, true, 'OP')" d.tvproj
check "dc: still its value" grep -q "Sweeps('vdd', '3')" d.tvproj
sed -i "s/Other(true, true, true, 'OP')/Other(true, true, true, 'O')/" d.tvproj
"$host" design d.tvproj dc_again.txt > out_d3.txt 2>&1
check "dc: a beginning finds the first it begins" grep -q "Other(true, true, true, 'OP2')" d.tvproj
# The substrate's metal fields use the same unit boxes: 3F as a thickness and 5mH as a
# frequency are refused, and the refused steps leave the project as it was.
cp "$here/../samples/substrates.tvproj" sub.tvproj
"$host" design sub.tvproj save.txt > /dev/null 2>&1
cp sub.tvproj sub_before.tvproj
cat > sub_edit.txt <<'S'
refused substrate-metal Board 'On the stackup' 'select 1007=Specify by Surface Resistivity; text 3129=0.03; text 3133=5GHz; text 3130=3F; click 1'
refused substrate-metal Board 'On the stackup' 'select 1007=Specify by Surface Resistivity; text 3129=0.03; text 3130=3; text 3133=5mH; click 1'
save
S
"$host" design sub.tvproj sub_edit.txt > out_s.txt 2> err_s.txt
check "substrate: runs" test $? -eq 0
check "substrate: both refused" test "$(grep -c '^  dialog 3026 Cancel$' out_s.txt)" -eq 2
check "substrate: for their unit" test "$(grep -c '^    box: Invalid unit type.$' out_s.txt)" -eq 2
check "substrate: saved as it was" cmp -s sub.tvproj sub_before.tvproj
finish
