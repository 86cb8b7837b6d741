#!/usr/bin/env bash
# Each port's reference impedance per frequency for a design variation: an own impedance,
# an admittance, a pin reference served as packed text by a linked field-solver N-port
# (interpolated between its frequencies), a "term" naming no one-port block, an unresolved
# pin reference; one list per value of a second swept variable; a "term" naming a one-port
# N-port data block (by its exact name) takes the block's impedance; bad steps refused.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# A two-port whose pin B has 60 + j0, 80 - j4 and 100 - j8 ohms at 1, 3 and 5 GHz.
cp "$here/lib/two_port_nport.txt" nport.txt
"$host" network pack nport.txt > packed.txt 2> err.txt
check "N-port data packed" test $? -eq 0

cat > refs.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Out out
place-port Amp Mid mid
place-port Amp Load ld
place-port Amp Stray st
port-impedance Amp In 75 -5
component-prop Amp Out rz 0
component-prop Amp Out iz 0
component-prop Amp Out ry 0.02
component-prop Amp Out iy -0
place-nport Amp NP1 NPort packed.txt A=in B=mid
component-prop Amp Mid RefImpedance '"NPort;NP1(B)"'
component-prop Amp Load term Termination
component-prop Amp Stray RefImpedance 'NPort;NP1 B'
port-references Amp 'w=''1''' Freq '1GHz 2GHz 3GHz' w '1 2'
port-references Amp '' w '1 2'
S
"$host" design p.tvproj refs.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "N-port placed" grep -qx "placed N-port NPort;NP1 with 2 pins" out.txt
check "two variations" test "$(grep -c '^variation ' out.txt)" -eq 2
check "variation keys" grep -qx "variation w='2'" out.txt
check "own impedance" grep -qx "  In 2000000000 75 -5" out.txt
check "admittance 0.02 S is 50 ohms" grep -qx "  Out 3000000000 50 0" out.txt
check "pin reference at a stored frequency" grep -qx "  Mid 1000000000 60 0" out.txt
check "pin reference interpolated" grep -q "^  Mid 2000000000 7[0-9.]* -[0-9.]*$" out.txt
check "pin reference at the last frequency" grep -qx "  Mid 3000000000 80 -4" out.txt
check "term naming no block keeps its own" grep -qx "  Load 1000000000 50 0" out.txt
check "unresolved reference keeps its own" grep -qx "  Stray 3000000000 50 0" out.txt
check "one line per port, frequency and variation" test "$(grep -c '^  ' out.txt)" -eq 30
check "no frequency sweep builds nothing" grep -qx "no reference solutions" out.txt
check "no assertion" test ! -s err.txt

# A one-port termination of 30 + j2 and 40 - j6 ohms at 1 and 3 GHz, as an N-port data block.
cat > term.txt <<'BLOCK'
{ 'SolutionData'
	ObjectType='Modal'
	SolutionType='InterpolateNeville'
	Name='term'
	{ 'Ports'
		Port(ModalEntryName='T', PortName='T', Mode=1, MatrixIndex=0u)
	} 'Ports'
	{ 'Frequencies'
		{ 'DataPoint'
			Frequency=1e+09
			{ 'SMatrix'
				m=1
				n=1
				{ 'r0'
					c(0.2, 0.0)
				} 'r0'
			} 'SMatrix'
			{ 'PortImpedance'
				n=1
				{ 'r0'
					c(30.0, 2.0)
				} 'r0'
			} 'PortImpedance'
		} 'DataPoint'
		{ 'DataPoint'
			Frequency=3e+09
			{ 'SMatrix'
				m=1
				n=1
				{ 'r0'
					c(0.1, 0.1)
				} 'r0'
			} 'SMatrix'
			{ 'PortImpedance'
				n=1
				{ 'r0'
					c(40.0, -6.0)
				} 'r0'
			} 'PortImpedance'
		} 'DataPoint'
	} 'Frequencies'
	PortNames('T')
	PortModes(1)
} 'SolutionData'
BLOCK
"$host" network pack term.txt > term_packed.txt 2> err.txt
check "one-port data packed" test $? -eq 0
cat > term_refs.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Other o
add-nport-data Amp Termination term_packed.txt 1
component-prop Amp In term Termination
component-prop Amp Other term termination
port-references Amp '' Freq '1GHz 2GHz 3GHz'
S
"$host" design t.tvproj term_refs.txt > out_t.txt 2> err_t.txt
check "term script runs" test $? -eq 0
check "term block's impedance" grep -qx "  In 1000000000 30 2" out_t.txt
check "term block's impedance at its last frequency" grep -qx "  In 3000000000 40 -6" out_t.txt
check "term of another case keeps its own" grep -qx "  Other 2000000000 50 0" out_t.txt
check "no assertion for the term" test ! -s err_t.txt

cat > bad.txt <<'S'
new-design Amp
place-port Amp In in
port-references Amp 'w=''1''' Freq
S
"$host" design p2.tvproj bad.txt > out2.txt 2> err2.txt
check "odd arguments refused" test $? -ne 0
check "odd arguments named" grep -q "port-references: expected a variation key and pairs" err2.txt
printf 'new-design Amp\nplace-nport Amp NP1 NPort missing.txt A=in\n' > bad2.txt
"$host" design p3.tvproj bad2.txt > /dev/null 2> err3.txt
check "missing data file refused" grep -q "cannot read missing.txt" err3.txt
printf 'new-design Amp\nplace-nport Amp NP1 NPort packed.txt A\n' > bad3.txt
"$host" design p4.tvproj bad3.txt > /dev/null 2> err4.txt
check "pin without net refused" grep -q "bad pin 'A': expected PIN=NET" err4.txt
# Placed N-port data are served to the engine and kept with the project: a folder, a file
# of no packed network solution (touchstone or text) and data of other ports than pins are
# refused, the design left as it was.
. "$here/lib/refused_steps.sh"
mkdir -p folder
printf '# GHz S MA R 50\n1 0.5 0\n' > load.s1p
printf '* text\n' > text.cir
printf 'new-design Amp\nplace-port Amp In in\nsave\n' > base.txt
"$host" design base.tvproj base.txt > /dev/null 2>&1
check "the base project is made" test -s base.tvproj
refused_steps base.tvproj 'is a folder|no N-port data|the data have 2 ports' \
  'place-nport Amp NP1 NPort folder A=in B=mid' \
  'place-nport Amp NP1 NPort load.s1p A=in' \
  'place-nport Amp NP1 NPort text.cir A=in B=mid' \
  'place-nport Amp NP1 NPort packed.txt A=in' \
  'place-nport Amp NP1 NPort packed.txt A=in B=mid C=out'
printf 'new-design Amp\ncomponent-prop Amp Nobody x 1\n' > bad4.txt
"$host" design p5.tvproj bad4.txt > /dev/null 2> err5.txt
check "unknown component refused" grep -q "no component named 'Nobody'" err5.txt
finish
