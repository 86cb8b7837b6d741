#!/usr/bin/env bash
# Network solutions read through the module from "SolutionData" block files: kind, ports and
# modes, frequencies, S, Y and Z post-processed or raw; quantities over the frequencies
# through the post-processor and the quantity list; bad files and arguments are reported.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/../../../network/fuzz/seeds/solution_read"
. "$here/lib/check.sh"
enter_work_dir

# A two-port circuit sweep at 1 and 2 GHz: S known, Y and Z derived at 50 ohms.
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
					c(0.25, 0.0)
				} 'r0'
				{ 'r1'
					c(0.25, 0.0)
					c(0.5, 0.0)
				} 'r1'
			} 'SMatrix'
			{ 'PortImpedance'
				n=2
				{ 'r0'
					c(50.0, 0.0)
					c(50.0, 0.0)
				} 'r0'
			} 'PortImpedance'
		} 'DataPoint'
		{ 'DataPoint'
			Frequency=2e+09
			{ 'SMatrix'
				m=2
				n=2
				{ 'r0'
					c(0.0, 0.0)
					c(0.5, 0.5)
				} 'r0'
				{ 'r1'
					c(0.5, 0.5)
					c(0.0, 0.0)
				} 'r1'
			} 'SMatrix'
			{ 'PortImpedance'
				n=2
				{ 'r0'
					c(50.0, 0.0)
					c(50.0, 0.0)
				} 'r0'
			} 'PortImpedance'
		} 'DataPoint'
	} 'Frequencies'
	PortNames('P1', 'P2')
	PortModes(1, 1)
} 'SolutionData'
BLOCK

"$host" network two.txt > out.txt 2> err.txt
check "network exits 0" test $? -eq 0
check "kind" grep -qx 'solution "two": kind Modal, type DiscreteSweep' out.txt
check "ports" grep -qx "ports 2, matrix size 2" out.txt
check "modes" grep -qx "  port P2: 1 modes" out.txt
check "frequencies" grep -qx "frequencies 2: 1000000000 2000000000" out.txt
check "S at 2 GHz" grep -qx "    (0, 0) (0.5, 0.5)" out.txt
# Z = 50 (I + S)(I - S)^-1 at 1 GHz, (I - S)^-1 = [[0.5, 0.25], [0.25, 0.5]] / 0.1875;
# Y its inverse.
check "Z derived" grep -qx "    (216.666666666667, 0) (133.333333333333, 0)" out.txt
check "Y derived" grep -qx "    (0.00742857142857143, 0) (-0.00457142857142857, 0)" out.txt

"$host" network two.txt --at 2e9 --raw > out2.txt 2> err2.txt
check "raw exits 0" test $? -eq 0
check "raw at one frequency" grep -qx "at 2000000000 (raw):" out2.txt
check "only that frequency" test "$(grep -c '^at ' out2.txt)" -eq 1
"$host" network two.txt --at 3e9 > out3.txt
check "no point there" grep -qx "at 3000000000 (post-processed): no data point" out3.txt

# The seed with an active post-processing setup: processed and raw S differ.
"$host" network "$seeds/modal_postproc.txt" > out4.txt 2> err4.txt
check "modal seed exits 0" test $? -eq 0
check "two modes" grep -qx "  port P2: 2 modes" out4.txt
check "setup active" grep -qx "post-processing: active" out4.txt
"$host" network "$seeds/modal_postproc.txt" --raw > out5.txt
check "raw S as stored" grep -qx "    (0.1, 0) (0.2, 0.1) (0, 0.05)" out5.txt
check "processed S differs" test "$(grep -c '^    (0.1, 0) (0.2, 0.1)' out4.txt)" -eq 0

# Field-solver sweeps: the interpolation basis (band, ranges, sample order) and the
# characteristic impedances beside S.
"$host" network "$seeds/krelt_basis_split.txt" --at 1e9 --raw > k1.txt 2> ke1.txt
check "field-solver seed exits 0" test $? -eq 0
check "basis band" grep -qx "basis: band 1000000000 to 3000000000, 41 output frequencies, tolerance 0.001, 24 of at most 50 samples" k1.txt
check "split ranges" grep -qx "  range 1: 2000000000 to 3000000000, last sample 2913043478.26087, 12 samples" k1.txt
check "sample order coarse to fine" grep -q "^sample order: 1000000000 3000000000 1956521739.13043 1434782608.69565 " k1.txt
check "Zpi beside S" grep -qx "  Zpi: (45, 1.5)" k1.txt
check "Zvi beside S" grep -qx "  Zvi: (45, 1.5)" k1.txt
"$host" network "$seeds/krelt_basis_ordered.txt" --at 3e9 > k2.txt 2> ke2.txt
check "basis without ranges exits 0" test $? -eq 0
check "order made from the stored points" grep -qx "sample order: 1000000000 3000000000 2000000000 1500000000 2500000000" k2.txt
check "two-port Zpv" grep -qx "  Zpv: (45, 4.5) (47, 6)" k2.txt
"$host" network two.txt > k3.txt
check "no impedances for circuit points" test "$(grep -c 'Zpi' k3.txt)" -eq 0

# Points between stored frequencies come from the solution's interpolation.
"$host" network "$seeds/krelt_basis_ordered.txt" --at 1.3e9,1e9 > i1.txt 2> ie1.txt
check "interpolated lookup exits 0" test $? -eq 0
check "interpolated point marked" grep -qx "at 1300000000 (post-processed, interpolated):" i1.txt
check "stored point not marked" grep -qx "at 1000000000 (post-processed):" i1.txt
check "interpolated point has S" test "$(sed -n '/^at 1300000000/,/^at /p' i1.txt | grep -c '^  S:$')" -eq 1

# A field-solver terminal sweep: its pair names the entries, the basis interpolates between
# the stored points, and the points carry T, P and port impedances.
"$host" network "$seeds/krelt_terminal_basis.txt" --at 1.6e9,1e9 > t1.txt 2> te1.txt
check "terminal sweep exits 0" test $? -eq 0
check "terminal sweep kind" grep -qx 'solution "pairs": kind KreltTerminal, type KreltInterpolatingSweep' t1.txt
check "pair listed" grep -qx "  pair A: A_diff = terminal 0 - terminal 1, A_comm their mean" t1.txt
check "entries named by the pair" grep -qx "  entry 1: A_comm" t1.txt
check "reference impedances" grep -qx "reference impedances: (100, 0) (25, 0)" t1.txt
check "interpolated terminal point" grep -qx "at 1600000000 (post-processed, interpolated, terminal):" t1.txt
check "stored terminal point" grep -qx "at 1000000000 (post-processed, terminal):" t1.txt
# S11 = 0.2 + 0.1 s / (1 + 0.5 s) at s = 1.6j, as the stored points sample it.
check "interpolated S" grep -qx "    (0.278048780487805, 0.0975609756097561) (0.487646293888166, -0.23407022106632)" t1.txt
check "interpolated port impedances" test "$(sed -n '/^at 1600000000/,/^at /p' t1.txt | grep -c '^  PortImpedance:$')" -eq 1

# A field-solver modal sweep through a terminal setup with a differential pair: the
# terminal view's T has the difference and mean rows of the stored T = diag(1, 2).
"$host" network "$seeds/krelt_modal_terminal.txt" --at 1e9 > v1.txt 2> ve1.txt
check "terminal view exits 0" test $? -eq 0
check "terminal setup" grep -qx "post-processing: active, terminal view" v1.txt
check "setup pair" grep -qx "  pair P1: D = terminal 0 - terminal 1, C their mean" v1.txt
check "terminal view point" grep -qx "at 1000000000 (post-processed, terminal):" v1.txt
check "difference row" grep -qx "    (1, 0) (-2, 0)" v1.txt
check "mean row" grep -qx "    (0.5, 0) (1, 0)" v1.txt
# PortImpedance = T R^-1 with R = (T^H)^-1 P^H, that is T P^-1 T^H for these real T and P.
check "view port impedances" grep -qx "    (150, 0) (-25, 0)" v1.txt
"$host" network "$seeds/krelt_modal_terminal.txt" --at 1e9 --raw > v2.txt
check "raw is modal" test "$(grep -c ', terminal)' v2.txt)" -eq 0

# Quantities over the frequencies.
"$host" network two.txt --quantity "S(2,1)" > q1.txt 2> qe1.txt
check "quantity exits 0" test $? -eq 0
check "S(2,1) at 1 GHz" grep -qx "  1000000000 (0.25, 0)" q1.txt
check "S(2,1) at 2 GHz" grep -qx "  2000000000 (0.5, 0.5)" q1.txt
"$host" network two.txt --quantity S21 > q2.txt
check "compact name" cmp -s <(tail -n +2 q1.txt) <(tail -n +2 q2.txt)
"$host" network two.txt --quantity VSWR2 > q3.txt
check "VSWR at 1 GHz" grep -qx "  1000000000 (3, 0)" q3.txt
check "VSWR at 2 GHz" grep -qx "  2000000000 (1, 0)" q3.txt
# Renormalised to 75 ohms at 1 GHz: S' = (Z - 75 I)(Z + 75 I)^-1 with the Z above.
"$host" network two.txt --quantity "S(1,1,Zo=75)" > q4.txt
check "Zo option exits 0" test $? -eq 0
check "Zo option changes S" test "$(grep -c '^  1000000000 (0.5, 0)$' q4.txt)" -eq 0
check "Zo option value" grep -qx "  1000000000 (0.34984520123839, 0)" q4.txt
"$host" network two.txt --list > l.txt
check "list exits 0" test $? -eq 0
check "S category" grep -q "^category S Parameter: S(P1,P1) " l.txt
check "VSWR names" grep -q " VSWR(P2)" l.txt
check "Y offered" grep -q "^category Y Parameter: " l.txt
"$host" network two.txt --quantity "S(3,1)" > /dev/null 2> qe5.txt
check "unknown quantity exits 1" test $? -eq 1
check "unknown quantity reported" grep -q 'no quantity "S(3,1)"' qe5.txt

# Bad files and arguments.
printf '{ '"'"'Other'"'"'\n} '"'"'Other'"'"'\n' > other.txt
"$host" network other.txt > /dev/null 2> e1.txt
check "no solution block exits 1" test $? -eq 1
check "no solution block reported" grep -q 'no "SolutionData" block' e1.txt
printf 'not a block' > junk.txt
"$host" network junk.txt > /dev/null 2> e2.txt
check "junk exits 1" test $? -eq 1
check "junk reported" grep -q "cannot read network file junk.txt: " e2.txt
"$host" network "$dir/missing.txt" > /dev/null 2> e3.txt
check "missing exits 1" test $? -eq 1
check "missing reported" grep -q "cannot read network file $dir/missing.txt: no such file" e3.txt
"$host" network two.txt --quantity S21 --raw > /dev/null 2> e4.txt
check "quantity with raw exits 2" test $? -eq 2
"$host" network two.txt --at 1,x > /dev/null 2> e5.txt
check "bad frequencies exit 2" test $? -eq 2

finish
