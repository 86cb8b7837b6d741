#!/usr/bin/env bash
# A circuit design's setups driven by several tones through the host: N-tone harmonic
# balance, envelope and periodic transfer function setups added and edited by script with undo, saved, reopened, saved
# again unchanged, and the netlist of each setup printed.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Mix
design-variable Mix fx 3GHz
design-variable Mix f2 2GHz
add-hbntone Mix Two 1GHz,1.1GHz 5,3
add-hbntone Mix One 2GHz 9 Shooting Yes
add-hbntone Mix Three 1GHz,2GHz,fx 1,2,3 HB No 0.001
edit-hbntone Mix One Single 3GHz 4 HB
undo Mix
add-envelope Mix Env 1GHz 7
add-envelope Mix Env2 1GHz,f2 5,3 100ns 1ns 5MHz bdf2
edit-envelope Mix Env2 Env3 1GHz,f2 5,3 200ns
add-pxf Mix Pxf 1GHz 7 HB 2 1 'F=LIN 1MHz 10MHz 1MHz'
add-pxf Mix Pxf2 1GHz,2GHz,3GHz 3,3,3 OSC
edit-pxf Mix Pxf2 Pxf3 1GHz,2GHz 3,3
undo Mix
setup-list Mix
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "two tones" grep -q "^SimSetup 'Two':.HB MAXK=\[5,3\]  + TONES=\[1000000000 1100000000\]$" out.txt
check "one tone with its method" \
  grep -q "^SimSetup 'One':.HB MAXK=\[9\]  + METHOD=Shooting + AUTO_REFINE_SOLUTION=Yes + TONES=\[2000000000\]$" out.txt
check "three tones: trim tolerance, no method, expression quoted" \
  grep -q "^SimSetup 'Three':.HB MAXK=\[1,2,3\]  + AUTO_REFINE_SOLUTION=No + TRIM_TOL=0.001 + TONES=\[1000000000 2000000000 'fx'\]$" out.txt
check "undone edit" test "$(grep -c "^SimSetup 'Single'" out.txt)" -eq 0
check "envelope defaults" \
  grep -q "^SimSetup 'Env':.HB + MAXK=\[7\]  + TONES=\[1000000000\]  + STOP=1e-08 + ENVMETHOD=trap$" out.txt
# The edit gave the stop time only: the step, bandwidth and method are those held.
check "envelope edited" \
  grep -q "^SimSetup 'Env3':.HB + MAXK=\[5,3\]  + TONES=\[1000000000 'f2'\]  + STOP=2e-07 + STEP=1e-09 + MODULATIONBW=5MHz + ENVMETHOD=bdf2$" out.txt
check "transfer function" \
  grep -q "^SimSetup 'Pxf':.TV_NOISE + 1000000 10000000 1000000 + SS_MAXK=\[7\]  + SS_TONES=\[1000000000\]  + RELHARMNUM=\[1\]  + MAXSIDEBAND=\[2\]  + SS_ANALYSIS=HB + PXF=1$" out.txt
check "undone transfer-function edit" \
  grep -q "^SimSetup 'Pxf2':.TV_NOISE + LIN 1 0 0 + SS_MAXK=\[3,3,3\]  + SS_TONES=\[1000000000 2000000000 3000000000\]  + SS_ANALYSIS=OSC + PXF=1$" out.txt
check "saved transfer function" grep -q "PXFData(1, 'HB', false, '', '', 0.0)" p.tvproj
check "saved envelope" grep -q "EnvelopeData(2, '0', '200ns', '1ns', '5MHz', 'bdf2', '', '', 0.0)" p.tvproj
check "saved in the current layout" grep -q "HBnTone(2, '', '', 0.0, 'F1', '5', 'F2', '3')" p.tvproj
check "saved tones" grep -q "HBnValues('1GHz', '1.1GHz')" p.tvproj

# Reopened: the setups come back and save again unchanged; each setup's netlist carries its
# statement before the final ".end".
printf 'setup-list Mix\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened setups" test "$(grep -c '^SimSetup' out2.txt)" -eq 7
cp q.tvproj r.tvproj
"$host" design r.tvproj reopen.txt > /dev/null 2>&1
check "save, reopen, save is identical" cmp -s q.tvproj r.tvproj
"$host" netlist p.tvproj Mix Two > net.txt 2> err.txt
check "netlist of the N-tone setup" \
  holds net.txt $'.HB MAXK=[5,3] \n+ TONES=[1000000000 1100000000]\n\n.end\n'
"$host" netlist p.tvproj Mix Env > net2.txt 2> err.txt
check "netlist of the envelope setup" \
  holds net2.txt $'.HB\n+ MAXK=[7] \n+ TONES=[1000000000] \n+ STOP=1e-08\n+ ENVMETHOD=trap\n\n.end\n'
"$host" netlist p.tvproj Mix Pxf > net3.txt 2> err.txt
check "netlist of the transfer-function setup" holds net3.txt $'.TV_NOISE\n+ 1000000 10000000 1000000\n+ SS_MAXK=[7] \n'

# The setup wizard offers the three kinds and makes each through the design's factory.
cat > wizard.txt <<'S'
new-design W
setup-wizard W 'select 3007=Harmonic Balance; select 3013=N-Tone; click 12324; click 12325'
setup-wizard W 'select 3007=Envelope Analysis; click 12324; click 12325'
setup-wizard W 'select 3007=Periodic Transfer Function (PXF); click 12324; click 12325; click 1123; click 12325' 'dialog 225: select 1144=Temp; click 1147; text 1154=25; click 1159; click 1'
setup-list W
S
"$host" design w.tvproj wizard.txt > out3.txt 2>&1
check "wizard adds the three kinds" test "$(grep -c '^  dialog 3010 Finish' out3.txt)" -eq 3
# A new N-tone or envelope setup starts with one tone.
check "wizard's N-tone setup" \
  grep -q "^SimSetup 'HBnTone':.HB MAXK=\[7\]  + METHOD=HB + AUTO_REFINE_SOLUTION=No + TONES=\[1000000000\]$" out3.txt
check "wizard's envelope setup" grep -q \
  "^SimSetup 'Envelope':.HB + MAXK=\[7\]  + TONES=\[1000000000\]  + STOP=1e-08 + ENVMETHOD=trap + METHOD=HB + AUTO_REFINE_SOLUTION=No$" \
  out3.txt
# The transfer-function page wants a sweep before it finishes, and starts with one tone.
check "wizard's transfer-function setup needs a sweep" grep -q "^    box: Please define a sweep for this setup.$" out3.txt
# (Its sweep is of the temperature, none of the frequency: the setup is added, and its one
# point of the temperature stands in for the frequency, with a warning.)
check "the transfer-function setup added" grep -q "^SimSetup 'PXF':.TV_NOISE + POI 1 Temp " out3.txt
check "its warning names the variable and the setup" grep -qx "tarvic-host: wizard.txt:4: warning: Tarvic 24020: Temp, PXF" out3.txt
check "wizard's transfer-function setup" grep -qF \
  "  statement: .TV_NOISE + POI 1 Temp + SS_MAXK=[7]  + SS_TONES=[1000000000]  + MAXSIDEBAND=[0]  + SS_ANALYSIS=HB + METHOD=HB + AUTO_REFINE_SOLUTION=No + PXF=1 + SWEEP + Temp POI 1 25" out3.txt

# Refusals leave the project unchanged.
for step in "add-hbntone Mix X 1GHz,2GHz 5" "add-hbntone Mix X 1GHz x" "add-hbntone Mix X 1GHz,,2GHz 1,2,3" \
            "add-hbntone Mix X 1GHz 5 HB No tol" "edit-hbntone Mix Nothing N 1GHz 5" "add-hbntone Mix X" "add-hbntone Mix X 1GHz 5 HB No 0 extra" \
            "edit-envelope Mix Two X 1GHz 5" "add-envelope Mix X 1GHz 5 1 2 3 4 5" "add-pxf Mix X 1GHz 5 HB 1,,2" \
            "edit-pxf Mix Env X 1GHz 5"; do
  printf '%s\nsave\n' "$step" > bad.txt
  cp p.tvproj s.tvproj
  if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
    echo "FAILED: '$step' must fail"; fail=$((fail + 1))
  else
    check "'$step' leaves the project" cmp -s p.tvproj s.tvproj
  fi
done
finish
