#!/usr/bin/env bash
# Imported and exported data as they are: on the sample amplifier analysed on the stand-in
# engine, damaged N-port blocks are refused by import and edit and change nothing; a table's
# name is taken for setups too (and a project stored with such a clash still reads and
# reaches both); the network data of ports of 50 and 75 ohms are declared per port, and read
# back honouring those references give the analysis's S-parameters; a renormalisation the
# arithmetic does not hold is refused with no file; a port edit of which nothing is taken
# records nothing; the netlist export replaces a link at its name.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cp "$here/../samples/sample.tvproj" p.tvproj
"$host" analyze p.tvproj LowNoiseAmp LinearFrequency --engine-script "$here/../samples/low-noise-amp.job" \
  > analyze.txt 2>&1
check "the sample is analysed" test $? -eq 0

point() { # frequency, then the S matrix as re im pairs row by row (2x2) or a whole rows text
  echo "[ @DataPoint Frequency= $1 [ @SMatrix m= 2 n= 2 [ @r0 c= [ $2 $3 ] c= [ $4 $5 ] ] [ @r1 c= [ $6 $7 ] c= [ $8 $9 ] ] ] ]"
}
solution() { # the points
  echo "[ @SolutionData ObjectType= Terminal [ @Ports Port= [ ] Port= [ ] ] [ @Frequencies $* ] ]"
}
good=$(point 1e9 0.1 -0.03 0.05 0.01 2.5 -1.25 -0.2 0.1)
three="[ @DataPoint Frequency= 2e9 [ @SMatrix m= 3 n= 3 [ @r0 c= [ 1 0 ] c= [ 1 0 ] c= [ 1 0 ] ] [ @r1 c= [ 1 0 ] c= [ 1 0 ] c= [ 1 0 ] ] [ @r2 c= [ 1 0 ] c= [ 1 0 ] c= [ 1 0 ] ] ] ]"
nan=$(point 2e9 1 nan 0 0 0 0 0 0)
negative=$(point -2e9 0.1 0 0 0 0 0 0 0)
table='[ @DataTable ColumnNames= [ Freq Gain ] Row= [ 1 10.5 ] Row= [ 2 1e-310 ] ]'

cat > steps.txt <<S
refused automation LowNoiseAmp ImportData [ @NPortData $(solution "$good" "$three") ] x 0
refused automation LowNoiseAmp ImportData [ @NPortData $(solution "$good" "$nan") ] x 0
refused automation LowNoiseAmp ImportData [ @NPortData $(solution "$good" "$negative") ] x 0
automation LowNoiseAmp ImportData [ @NPortData $(solution "$good") ] x 0
refused automation LowNoiseAmp EditImportData NPort1 0 '' X $(solution "$good" "$nan") 0
automation LowNoiseAmp ImportData $table Gain 0
refused automation LowNoiseAmp SimSetup.Rename LinearFrequency GAIN
refused automation LowNoiseAmp SimSetup.AddDCAnalysis [ @SimSetup Name= gAIN ]
automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/ma.s2p [ ] 0 50 RI
automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/r50.s2p [ ] 1 50 RI
refused automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/tiny.s2p [ ] 1 1e-300 RI
refused automation LowNoiseAmp EditPort Port1 [ @Bogus x= 1 ]
refused automation LowNoiseAmp EditPort Port1 [ @Edit ]
automation LowNoiseAmp ExportNetlist LinearFrequency $PWD/link.net
imported LowNoiseAmp
script LowNoiseAmp
save
S
printf 'kept\n' > target.txt
ln -s target.txt link.net
"$host" design p.tvproj steps.txt > out.txt 2> err.txt
damaged="code 9, The network solution's data is damaged (a port, point or matrix does not read)"
check "a matrix of three ports for two refused" test "$(grep -c "^ImportData: $damaged\$" out.txt)" -eq 2
check "a negative frequency refused" \
  grep -qx "ImportData: code 9, The network solution holds a negative frequency (-2000000000 Hz)" out.txt
check "an edit to damaged data refused" grep -qx "EditImportData: $damaged" out.txt
check "the whole block imported" grep -qx "NPort1: NPortData" out.txt
check "only the whole block imported" test "$(grep -c '^NPort[0-9]*: NPortData' out.txt)" -eq 1
check "the edit left the data" grep -q "c(2.5, -1.25)" out.txt
check "a value below the normal range is a number" grep -q "Row(2.0, 1e-310)" out.txt
check "a setup renamed to the table's name refused" grep -qx "Rename: code 531, The name 'GAIN' is taken" out.txt
check "a setup added under the table's name refused" \
  grep -qx "AddDCAnalysis: code 531, The name 'gAIN' is taken" out.txt
check "the references declared per port" grep -qx "\[Reference\] 50 75" ma.s2p
check "in the version 2 form" grep -qx "\[Version\] 2.0" ma.s2p
check "a renormalisation that does not hold refused" \
  grep -q "^ExportNetworkData: code 514, The network data cannot be renormalised to 1e-300 ohm" out.txt
check "and no file left" test ! -e tiny.s2p
check "a port block of which nothing is taken" \
  grep -qx "EditPort: code 9, port 'Port1' takes no item 'x' (it takes Properties, DataBlocks, Sources, DisabledSources, NetlistProperty)" out.txt
check "an empty port block" grep -qx "EditPort: code 9, Nothing in the edit block applies to port 'Port1'" out.txt
check "the netlist written" grep -qx "ExportNetlist: code 0" out.txt
check "the link replaced by the netlist" test ! -L link.net -a -s link.net
check "what it pointed at kept" test "$(cat target.txt)" = kept
check "refusals record nothing" test "$(grep -c '^script ' out.txt)" -eq 2

# The host's own setup steps are refused too, and leave the setups as they were.
printf 'add-dc LowNoiseAmp gain\n' > add.txt
"$host" design p.tvproj add.txt > add.out 2> add.err
check "add-dc under the table's name fails" test $? -ne 0
check "and says so" grep -q "could not be added" add.err
check "with the manager's reason" grep -qx "tarvic-host: add.txt:1: the block could not be added: The name 'gain' is taken" add.err
# A refused rename is a failed step: the script stops with the manager's reason, says nothing
# of a rename and saves nothing.
cp p.tvproj before.tvproj
printf 'setup-rename LowNoiseAmp LinearFrequency GAIN\nsave\n' > rename.txt
"$host" design p.tvproj rename.txt > rename.out 2> rename.err
check "setup-rename to the table's name fails" test $? -ne 0
check "with the manager's reason" grep -qx "tarvic-host: rename.txt:1: The name 'GAIN' is taken" rename.err
check "and tells of no rename" test ! -s rename.out
check "the project keeps its bytes" cmp -s before.tvproj p.tvproj
printf 'automation LowNoiseAmp SimSetup.GetSetups\n' > setups.txt
"$host" design p.tvproj setups.txt > rename.out 2> rename.err
check "setup-rename to the table's name leaves the name" holds rename.out $'GetSetups: code 0\n  [1]\n    \'LinearFrequency\'\n'

# The wizard's cover page refuses the table's name as it refuses a setup's and stays; an
# alter block's proposed name passes over it, and its dialog and an options block's refuse it. Saved and reopened,
# the setups are those added under free names and the table is there once.
cat > routes.txt <<'S'
setup-wizard LowNoiseAmp 'select 3007=DC Analysis; text 3009=gAIN; click 12324; text 3009=Bias; click 12324; click 12325'
dialog-add-alter LowNoiseAmp Gain 'click 1'
dialog-edit LowNoiseAmp Gain1 'text 1293=GAIN; click 1; click 2'
dialog-add-options LowNoiseAmp Options 'text 1532=gain; click 1; text 1532=Fast; click 1'
save
S
"$host" design p.tvproj routes.txt > routes.out 2> routes.err
check "the wizard and the dialogs run" test $? -eq 0
check "the cover page refuses the table's name" \
  grep -qx "    box: This setup name has already been used. Please try another one." routes.out
check "the wizard adds under the free name" grep -qx "added 'Bias'" routes.out
check "the alter block is proposed a free name" grep -qx "added 'Gain1'" routes.out
check "its dialog refuses the table's name" grep -qx "cancelled" routes.out
check "and says so" grep -qx "    box: Alter data name is either invalid or already in use." routes.out
check "an options block's dialog refuses it too" test "$(grep -c "^    box: " routes.out)" -eq 3
check "and takes a free one" grep -qx "added 'Fast'" routes.out
cat > reopen.txt <<'S'
setup-list LowNoiseAmp
imported LowNoiseAmp
S
"$host" design p.tvproj reopen.txt > reopen.out 2> reopen.err
check "the project reopens" test $? -eq 0
check "with the setups added under free names" \
  test "$(grep -oE "^[A-Za-z]+ '[A-Za-z0-9]+'" reopen.out | cut -d"'" -f2 | tr '\n' ' ')" = "LinearFrequency Bias Gain1 Fast "
check "and the table once" test "$(grep -ci '^gain' reopen.out)" -eq 1

# The files read as a reader honouring their declarations reads them: the 50/75-ohm file gives
# the S-parameters the report gives, and renormalised to 50 ohms here it gives the exported
# 50-ohm file.
"$host" report p.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > s21.txt 2> err2.txt
check "the report runs" test $? -eq 0
python3 - ma.s2p r50.s2p s21.txt > py.txt 2>&1 <<'PY'
import cmath, sys

def read(path):
    refs, order21, rows, fmt = [50.0, 50.0], True, [], "MA"
    for line in open(path):
        line = line.split("!")[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == "#":
            fmt = [w for w in words if w in ("MA", "RI", "DB")][0]
            if "R" in words:
                refs = [float(words[words.index("R") + 1])] * 2
        elif words[0] == "[Reference]":
            refs = [float(w) for w in words[1:3]]
        elif words[0] == "[Two-Port":
            order21 = words[3] == "21_12"
        elif not words[0].startswith("["):
            v = [float(w) for w in words]
            e = [complex(v[1 + 2 * k], v[2 + 2 * k]) if fmt == "RI" else cmath.rect(v[1 + 2 * k], v[2 + 2 * k] * cmath.pi / 180) for k in range(4)]
            s = [[e[0], e[2] if order21 else e[1]], [e[1] if order21 else e[2], e[3]]]
            rows.append((v[0], s))
    return refs, rows

def inv(m):
    d = m[0][0] * m[1][1] - m[0][1] * m[1][0]
    return [[m[1][1] / d, -m[0][1] / d], [-m[1][0] / d, m[0][0] / d]]

def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(2)) for j in range(2)] for i in range(2)]

def shift(m, sign):
    return [[sign * m[i][j] + (1 if i == j else 0) for j in range(2)] for i in range(2)]

def admittance(s, r):
    y = mul(shift(s, -1), inv(shift(s, 1)))
    return [[y[i][j] / (r[i] * r[j]) ** 0.5 for j in range(2)] for i in range(2)]

def scattering(y, r):
    yn = [[y[i][j] * (r[i] * r[j]) ** 0.5 for j in range(2)] for i in range(2)]
    return mul(shift(yn, -1), inv(shift(yn, 1)))

refs, own = read(sys.argv[1])
refs50, at50 = read(sys.argv[2])
assert refs == [50.0, 75.0], refs
assert refs50 == [50.0, 50.0], refs50
assert len(own) == 91 and len(at50) == 91
for (f, s), (f50, s50) in zip(own, at50):
    assert f == f50
    want = scattering(admittance(s, refs), [50.0, 50.0])
    for i in range(2):
        for j in range(2):
            assert abs(s50[i][j] - want[i][j]) <= 1e-9 * max(abs(want[i][j]), 1e-12), (f, i, j, s50[i][j], want[i][j])
reported = {}
for line in open(sys.argv[3]):
    parts = line.split()
    try:
        reported[float(parts[0])] = complex(parts[1])
    except (ValueError, IndexError):
        continue
checked = 0
for f, s in own:
    if f in reported:
        assert abs(s[1][0] - reported[f]) <= 1e-5 * abs(reported[f]), (f, s[1][0], reported[f])
        checked += 1
assert checked == 91, checked
print("ok")
PY
check "the files read honouring their references" grep -qx ok py.txt

# A project stored with an imported item named as a setup reads with both, and the item is
# still reached by its name.
sed -i "s/Name='Gain'/Name='LinearFrequency'/" p.tvproj
cat > clash.txt <<'S'
imported LowNoiseAmp
automation LowNoiseAmp EditImportData LinearFrequency 0 t.csv '' [ @DataTable ColumnNames= [ F G ] Row= [ 3 4 ] ] 0
automation LowNoiseAmp RemoveImportData LinearFrequency
imported LowNoiseAmp
save
S
"$host" design p.tvproj clash.txt > clash.out 2> clash.err
check "the stored clash reads" grep -qx "LinearFrequency: DataTable" clash.out
check "the item edited by its name" grep -qx "EditImportData: code 0" clash.out
check "and removed by its name" grep -qx "RemoveImportData: code 0" clash.out
check "the setup stays" grep -q "LinearFrequency" p.tvproj
"$host" report p.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > again.txt 2> err3.txt
check "the setup's results still reported" cmp -s s21.txt again.txt
finish
