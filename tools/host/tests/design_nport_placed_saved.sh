#!/usr/bin/env bash
# A placed linked N-port is saved with the project: its definition and its network data go
# with the design, so the reopened design netlists the same text, its ports take the same
# references from the N-port's data, and an analysis and its report come out the same after
# another save. A project whose design names a definition found nowhere is told as such and
# never handled as if it had read: netlist, analyze, report and a saving design script fail
# and leave the project file byte for byte as it was.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
samples="$(cd "$here/../samples" && pwd)"
enter_work_dir

# A two-port whose pin B has 60 + j0, 80 - j4 and 100 - j8 ohms at 1, 3 and 5 GHz.
cp "$here/lib/two_port_nport.txt" nport.txt
"$host" network pack nport.txt > packed.txt 2> err.txt
check "N-port data packed" test $? -eq 0

# Port references through the placed N-port, before and after a save.
cat > refs.txt <<'S'
new-design Amp
place-port Amp In in
place-port Amp Mid mid
place-nport Amp NP1 NPort packed.txt A=in B=mid
component-prop Amp Mid RefImpedance '"NPort;NP1(B)"'
port-references Amp '' Freq '1GHz 2GHz 3GHz'
nport-netlist Amp
save
S
"$host" design r.tvproj refs.txt > placed.txt 2> err.txt
check "placed and saved" test $? -eq 0
check "definition and data saved" grep -qF "Component='NP1'" r.tvproj
printf 'port-references Amp %s Freq %s\nnport-netlist Amp\n' "''" "'1GHz 2GHz 3GHz'" > again.txt
"$host" design r.tvproj again.txt > reopened.txt 2>> err.txt
check "reopened" test $? -eq 0
check "pin reference from the saved data" grep -qx "  Mid 1000000000 60 0" reopened.txt
check "pin references the same" cmp -s <(grep '^  Mid ' placed.txt) <(grep '^  Mid ' reopened.txt)
check "three references" test "$(grep -c '^  Mid ' reopened.txt)" -eq 3
toplevel() { sed -n '/^\* begin toplevel/,/^\.end/p' "$1"; }
check "same netlist after reopening" cmp -s <(toplevel placed.txt) <(toplevel reopened.txt)
"$host" netlist r.tvproj Amp > net.txt 2>> err.txt
check "netlist command" test $? -eq 0
check "netlist command prints the same" cmp -s <(toplevel placed.txt) <(toplevel net.txt)

# On the sample: placed, saved, analysed, reported; saved again, reported again.
cp "$samples/sample.tvproj" p.tvproj
printf 'place-nport LowNoiseAmp NP1 NPort packed.txt A=in B=mid\nnport-netlist LowNoiseAmp\nsave\n' > place.txt
"$host" design p.tvproj place.txt > session.txt 2>> err.txt
check "placed in the sample" test $? -eq 0
"$host" netlist p.tvproj LowNoiseAmp > sample_net.txt 2>> err.txt
check "sample netlist reads" test $? -eq 0
check "sample netlist the same" cmp -s <(toplevel session.txt) <(toplevel sample_net.txt)
"$host" analyze p.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > an.txt 2> progress.txt
check "analysed" test $? -eq 0
check "analysis saved" grep -qx "project saved: p.tvproj" an.txt
check "the N-port's bias items kept" test "$(grep -c "'Pin[AB](_NP1)'" p.tvproj)" -eq 2
"$host" report p.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > rep1.txt 2>> err.txt
check "reported" test $? -eq 0
printf 'save\n' > save.txt
"$host" design p.tvproj save.txt > /dev/null 2>> err.txt
check "saved again" test $? -eq 0
"$host" report p.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > rep2.txt 2>> err.txt
check "reported again" test $? -eq 0
check "the same values" cmp -s rep1.txt rep2.txt
check "values reported" test "$(grep -c $'^  [0-9.e+]*\t' rep2.txt)" -gt 10
check "no assertion" only_warnings err.txt

# A design naming a definition found nowhere (a project saved before definitions were kept).
sed "/{ 'NportDefinitions'/,/} 'NportDefinitions'/d" p.tvproj > lost.tvproj
cp lost.tvproj l.tvproj
"$host" netlist l.tvproj LowNoiseAmp > out.txt 2> e1.txt
check "netlist fails" test $? -ne 0
check "netlist tells the unknown definition" grep -qF "schematic not read: component 'NP1': unknown definition 'NPort'" out.txt
check "no netlist printed" test "$(grep -c 'begin toplevel' out.txt)" -eq 0
"$host" analyze l.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> e2.txt
check "analyze fails" test $? -ne 0
check "analyze saves nothing" grep -qF "design 'LowNoiseAmp' was not read whole" e2.txt
check "analyze says so" grep -qF "nothing was saved" e2.txt
check "analyze does not claim a save" test "$(grep -c 'project saved' out.txt)" -eq 0
"$host" design l.tvproj save.txt > out.txt 2> e3.txt
check "design save fails" test $? -ne 0
check "design save names the design" grep -qF "design 'LowNoiseAmp' was not read whole" e3.txt
check "design save says nothing saved" grep -qF "nothing was saved" e3.txt
printf 'save other.tvproj\n' > save_as.txt
"$host" design l.tvproj save_as.txt > out.txt 2> e4.txt
check "saving elsewhere fails too" test $? -ne 0
check "nothing written elsewhere" test ! -e other.tvproj
printf 'list LowNoiseAmp\n' > look.txt
"$host" design l.tvproj look.txt > out.txt 2> e6.txt
check "a script that only looks still fails" test $? -ne 0
check "and tells why" grep -qF "design 'LowNoiseAmp' was not read whole" e6.txt
check "but its steps ran" test -s out.txt
"$host" report l.tvproj LowNoiseAmp LinearFrequency > out.txt 2> e5.txt
check "report fails" test $? -ne 0
check "report names the design" grep -qF "design 'LowNoiseAmp' was not read whole" e5.txt
check "the project file as it was" cmp -s lost.tvproj l.tvproj
finish
