#!/usr/bin/env bash
# The port statements of a design's netlist through the host: ports with their sources
# (voltage, piecewise from a file, power on a port of 75 ohm), source and port noise tables,
# sources added and removed with undo and redo, the load-pull parameters of the analysis a
# setup's netlist is written for; the same netlist before and after save and reopen.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

printf '# MHz\n1 2e-20\n2 3e-20\n' > noise.txt
cat > build.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Out out
port-add-source Amp In vssin Drive
source-set Amp Drive v 2
port-add-source Amp In vsdc Bias
source-set Amp Bias noisedata 1,2
port-add-source Amp In vspwl Wave
source-set Amp Wave file w.pwl
source-remove Amp Wave
undo Amp
redo Amp
undo Amp
port-add-source Amp Out pssin Pump
port-impedance Amp Out 75 0
port-noise Amp Out on 290
design-variable Amp fmax 3e9
port-noise-table Amp Out data 1e9,1e-20,fmax,2e-20
add-hb1tone Amp HB 5 1GHz
setup-netlist Amp HB
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
"$host" netlist p.tvproj Amp > net.txt 2>&1
check "netlist written" test $? -eq 0
# The piecewise file lies in the project's folder: written as its full path, as this
# system names it.
folder="$(pwd -P)"
check "series sources of the first port" holds net.txt $'\nRIn in inet_0 PORTNUM=1 RZ=50 IZ=0 \n'\
$'VDrive inet_0 inet_1 SIN(0 2 1000000000 0 0 \'0*57.295779513082320\') AC \'1*2\' 0 \n'\
$'VBias inet_1 inet_2 DC=0 AC \'1*2\' 0 noisevec=[1,2] \n'\
$'VWave inet_2 0 PWL(0 0) AC \'1*2\' 0 PWL_FILE="'"$folder"$'/w.pwl" \n'\
$'.PORT in 0 1 RIn NSRC=3\n'
check "power source and noise table of the second port" holds net.txt \
$'ROut out inet_3 PORTNUM=2 RZ=75 IZ=0 noise=1 noisetemp=16.85 noisevec=[1e9,1e-20,\'fmax\',2e-20] \n'\
$'VPump inet_3 0 POWER SIN(0 0.001 1000000000 0 0 \'0*57.295779513082320\') AC \'1*2\' 0 PORTNUM=2 RZ=75 IZ=0 \n'\
$'.PORT out 0 2 ROut NSRC=1\n\n* end toplevel circuit\n'
check "no messages" bash -c '! grep -q "^messages:" net.txt'

# A noise file of a source, a removal undone and redone.
cat > more.txt <<'S'
source-set Amp Pump noisefile noise.txt
source-remove Amp Bias
undo Amp
redo Amp
save
S
cp p.tvproj before.tvproj
"$host" design p.tvproj more.txt > /dev/null 2>&1
check "changes run" test $? -eq 0
"$host" netlist p.tvproj Amp > net2.txt 2>&1
check "noise file read" grep -q "AC '1\*2' 0 noisevec=\[1000000,2e-20,2000000,3e-20\] PORTNUM=2 RZ=75 IZ=0 $" net2.txt
check "removed source gone, chain rebuilt" holds net2.txt $'VDrive inet_0 inet_1 SIN('
check "removed source gone" bash -c '! grep -q "^VBias" net2.txt'
check "wave last" grep -q '^VWave inet_1 0 PWL(0 0)' net2.txt

# The same netlist after the project is opened and saved again.
printf 'save\n' > again.txt
cp p.tvproj first.tvproj
"$host" design p.tvproj again.txt > /dev/null 2>&1
"$host" netlist p.tvproj Amp > net3.txt 2>&1
check "same netlist after reopening" cmp -s net2.txt net3.txt
check "saved again unchanged" cmp -s first.tvproj p.tvproj
sed -n '/^\* begin toplevel/,/^\.HB/p' out.txt | sed '$d' > in-session.txt
"$host" netlist before.tvproj Amp HB | sed -n '/^\* begin toplevel/,/^\.HB/p' | sed '$d' > reopened.txt
check "setup netlist in the session and from the saved project" cmp -s in-session.txt reopened.txt
check "setup netlist has the ports" grep -q "^.PORT out 0 2 ROut NSRC=1$" in-session.txt

# Load-pull on the second port of the setup's analysis: its tuner parameters, no defaults.
python3 - <<'P'
s = open('first.tvproj').read()
i = s.index("HarmonicsText=''") + len("HarmonicsText=''")
block = ("\n{ 'LoadpullSettings'\nPortName='out'\nGammaRI=false\nTunerFreqs='1GHz,2GHz'\n"
         "DefTunerImp='50+0j'\nRefImp='50+0j'\nDCRes=50\nFreqImpMap('2GHz,10+5j', '1GHz,50+0j')\n"
         "} 'LoadpullSettings'")
open('lp.tvproj', 'w').write(s[:i] + block + s[i:])
P
"$host" netlist lp.tvproj Amp HB > lp.txt 2>&1
check "load-pull netlist" test $? -eq 0
check "first port keeps its impedance" grep -q '^RIn in inet_0 PORTNUM=1 RZ=50 IZ=0 $' lp.txt
check "tuned port" grep -q '^ROut out inet_2 PORTNUM=2 gamma_mag=ZRho gamma_ang=ZAng tuner_freqs=\[1000000000,2000000000\] z_freqs=\[1e+09,2e+09\] z_real=\[50,10\] z_imag=\[0,5\] noise=1 ' lp.txt
check "no default tuner values" bash -c '! grep -qE "rdef|xdef|ref_real|ref_imag|rdc" lp.txt'
"$host" netlist lp.tvproj Amp > plain.txt 2>&1
check "without the setup no load-pull" grep -q '^ROut out inet_2 PORTNUM=2 RZ=75 IZ=0 ' plain.txt

# A noise table step that cannot be used changes nothing.
for step in 'port-noise-table Amp Out loud' 'port-noise-table Amp Out data' 'port-noise-table Amp Nope none' \
            'port-noise-table Amp Out none extra'; do
  printf '%s\n' "$step" > bad.txt
  "$host" design p.tvproj bad.txt > /dev/null 2> err.txt
  check "refused: $step" test $? -ne 0 -a -s err.txt
done
check "refusals change nothing" cmp -s first.tvproj p.tvproj
finish
