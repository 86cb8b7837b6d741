#!/usr/bin/env bash
# Network solutions packed as the engine asks for them and unpacked again: the record form
# of a circuit solution in text and binary, the block form of a field-solver solution, the
# listing of an unpacked solution, and bad packed texts and arguments reported.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/../../../network/fuzz/seeds/solution_read"
. "$here/lib/check.sh"
enter_work_dir

cat > two.txt <<'BLOCK'
{ 'SolutionData'
	ObjectType='Modal'
	SolutionType='DiscreteSweep'
	Name='two'
	{ 'Ports'
		Port(ModalEntryName='P1', PortName='P1', Mode=1, MatrixIndex=0u)
		Port(ModalEntryName='P2', PortName='P2', Mode=1, MatrixIndex=1u)
	} 'Ports'
	{ 'Frequencies'
		{ 'DataPoint'
			Frequency=1e+09
			{ 'SMatrix'
				m=2
				n=2
				{ 'r0'
					c(0.5, 0.0)
					c(0.25, -0.125)
				} 'r0'
				{ 'r1'
					c(0.25, -0.125)
					c(0.5, 0.0)
				} 'r1'
			} 'SMatrix'
		} 'DataPoint'
	} 'Frequencies'
	PortNames('P1', 'P2')
	PortModes(1, 1)
} 'SolutionData'
BLOCK

"$host" network pack two.txt > packed.txt 2> err.txt
check "pack exits 0" test $? -eq 0
check "header" grep -qx "	A(1, 2, 'two', -1)" packed.txt
check "record in row order" grep -qx "		F(1.000000000000000e+09, 1, 0, 0, 0, 0, 0, 5.000000000000000e-01, 0.000000000000000e+00, 2.500000000000000e-01, -1.250000000000000e-01, 2.500000000000000e-01, -1.250000000000000e-01, 5.000000000000000e-01, 0.000000000000000e+00)" packed.txt
check "entries block" grep -q "^	{ 'Ps'" packed.txt

"$host" network unpack packed.txt > out.txt 2> err2.txt
check "unpack exits 0" test $? -eq 0
check "kind" grep -qx 'solution "two": kind Modal, type DiscreteSweep' out.txt
check "frequencies" grep -qx "frequencies 1: 1000000000" out.txt
check "S unpacked" grep -qx "    (0.25, -0.125) (0.5, 0)" out.txt

# The binary form: tag bytes, no text records; the unpacking side reads text only.
"$host" network pack two.txt --binary > packed.bin 2> err3.txt
check "binary exits 0" test $? -eq 0
check "binary starts with a begin tag" test "$(head -c 1 packed.bin | od -An -tx1 | tr -d ' ')" = "01"
check "binary is shorter" test "$(wc -c < packed.bin)" -lt "$(wc -c < packed.txt)"
"$host" network unpack packed.bin > /dev/null 2> err4.txt
check "binary not unpacked" test $? -eq 1
check "binary reported" grep -q "cannot unpack network file packed.bin: no network solution in the packed text" err4.txt

# A field-solver solution travels as its own block and comes back as its class.
"$host" network pack "$seeds/krelt_terminal.txt" > kt.txt 2> err5.txt
check "field-solver pack exits 0" test $? -eq 0
check "block form" grep -q "ObjectType='KreltTerminal'" kt.txt
"$host" network unpack kt.txt > kt-out.txt 2> err6.txt
check "field-solver unpack exits 0" test $? -eq 0
check "field-solver kind" grep -q 'kind KreltTerminal' kt-out.txt

# Bad packed texts and arguments.
head -c 200 packed.txt > cut.txt
"$host" network unpack cut.txt > /dev/null 2> e1.txt
check "cut text exits 1" test $? -eq 1
check "cut text reported" grep -q "no network solution in the packed text" e1.txt
"$host" network unpack "$dir/missing.txt" > /dev/null 2> e2.txt
check "missing exits 1" test $? -eq 1
check "missing reported" grep -q "cannot unpack network file $dir/missing.txt: no such file" e2.txt
"$host" network pack other.txt > /dev/null 2> e3.txt
check "missing solution file exits 1" test $? -eq 1
"$host" network pack two.txt --text > /dev/null 2> e4.txt
check "bad option exits 2" test $? -eq 2
"$host" network unpack > /dev/null 2> e5.txt
check "no file exits 2" test $? -eq 2

finish
