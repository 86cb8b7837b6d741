#!/usr/bin/env bash
# The texts a user gives for netlist statements beyond names: tones, data-block names and
# values, noise rows, library and include files and sections. A step that would store one
# holding a line-ending character (a carriage return, the C1 next-line, the line separator)
# fails at once, tells why and leaves the project as it was; so do the renames of setups,
# data blocks and designs. A file name holding a double quote is refused with the item it
# belongs to, whichever statement would open it. "$projectdir" in a template or a text
# property is the project's folder, before and after a reopen.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
. "$(cd "$(dirname "$0")" && pwd)/lib/refused_steps.sh"
enter_work_dir

# Whether no line of the files, split at every character that ends one, starts with a statement.
no_statement_line() {
  python3 - "$@" <<'P'
import re, sys
ends = re.compile('[\x00-\x08\x0a-\x1f\x7f\x85\u2028\u2029]')
for name in sys.argv[1:]:
    for line in ends.split(open(name, encoding='utf-8', errors='replace').read()):
        if line.lstrip().startswith('.include'):
            sys.exit(1)
P
}
ls=$'\u2028'
nel=$'\u0085'
cr=$'\r'
cat > base.txt <<'S'
new-design D
place-port D Port1 in
add-hbntone D HBn 1GHz,2GHz 5,5
add-noise D N1 '1e9 0.5 0'
save
S
"$host" design base.tvproj base.txt > base.out 2>&1
check "the design is built" test $? -eq 0

# Each step is marked as one that must be refused, all in one script, saved after.
mapfile -t steps <<L
add-hb1tone D HB 5 '1GHz$ls.include evil1'
add-hbntone D H2 '1GHz$nel.include evil2,2GHz' 5,5
add-modulation D 'M1$ls.include evil3' GSM Butterworth br=2MHz
add-modulation D M2 GSM Butterworth 'br=2MHz$cr.include e'
add-noise D N2 '1e9 0.5 0$nel.include evil4'
add-library D L1 'x.lib$ls.include evil5' 0 sect
add-library D L2 x.lib 0 'sect$cr.include e'
add-include D I1 'data/m$nel.include e'
add-temperature D 'T$cr.include e' 25cel
setup-rename D HBn 'H$cr.include e'
rename D N1 'N$ls.include e'
new-design 'E$nel.include e'
add-include D I2 'data/a"b.cir'
add-library D L3 'lib/a" x="y.lib' 0 sect
L
refused_steps base.tvproj 'control character|double quote' "${steps[@]}"
# A design rename the host refuses fails the script, and nothing changes.
printf "rename-design D 'D%s.include e'\nsave\n" "$ls" > bad.txt
cp base.tvproj bad.tvproj
"$host" design bad.tvproj bad.txt > rename.out 2>&1
check "a design name with a line separator fails the script" test $? -ne 0
check "a design name with a line separator is refused" grep -q "rename of design 'D' to .* refused" rename.out
check "the refused design rename leaves the project as it was" cmp -s base.tvproj bad.tvproj
check "no line of the refusals' output starts with the statement" no_statement_line refused.out refused.err rename.out

# A double quote in the file of an N-port data block or a piecewise source: the netlist is
# not built, and the error names the design, the item and why.
mkdir -p data
printf '! data\n' > 'data/f "x".s2p'
printf '0 0\n' > 'data/s" x="1.pwl'
# The steps refuse such names at once; a project may still hold them (written elsewhere).
cat > quotes.txt <<'S'
new-design Q1
add-nport-data Q1 NP 'data/f x.s2p' 1
new-design Q2
place-port Q2 Port1 in
port-add-source Q2 Port1 vspwl Wave
source-set Q2 Wave file 'data/s x=1.pwl'
save
S
"$host" design quotes.tvproj quotes.txt > quotes.out 2>&1
check "the file names are stored" test $? -eq 0
sed -i 's|data/f x\.s2p|data/f "x".s2p|; s|data/s x=1\.pwl|data/s" x="1.pwl|' quotes.tvproj
check "the quoted file names are stored" grep -qF 'data/f "x".s2p' quotes.tvproj
while IFS='|' read -r design item; do
  if "$host" netlist quotes.tvproj "$design" > q.out 2> q.err; then
    echo "FAILED: the netlist of $design must be refused"; fail=$((fail + 1))
  else
    check "$design: the error names design and item" grep -qF "Design '$design', $item" q.out
    check "$design: and why" grep -qF "a double quote in it would end the quoted file name" q.out
    check "$design: no statement opens a file" bash -c "! grep -q 'file=\|PWL_FILE=' q.out"
  fi
done <<L
Q1|data block 'NP': the file name 'data/f "x".s2p'
Q2|Port 'Port1', source 'Wave': the file name 'data/s" x="1.pwl'
L

# "$projectdir" written into a template or a text property names the project's folder.
here="$(pwd -P)"
cat > dir.txt <<'S'
new-design F
place-component F RX 'R@ID %0 %1 file=@file' 1=a 2=b
component-prop F RX file '$projectdir/x.txt'
place-component F RZ 'R@ID %0 %1 file=$projectdir/z.txt' 1=a 2=b
save
nport-netlist F
S
"$host" design dir.tvproj dir.txt > dir.out 2>&1
check "the design with folder macros is built" test $? -eq 0
check "a text property's \$projectdir is the project's folder" grep -qxF "RRX a b file=$here/x.txt" dir.out
check "a template's \$projectdir is the project's folder" grep -qxF "RRZ a b file=$here/z.txt" dir.out
"$host" netlist dir.tvproj F > dir.net 2>&1
check "reopened, the same lines" bash -c "grep -qxF 'RRX a b file=$here/x.txt' dir.net && grep -qxF 'RRZ a b file=$here/z.txt' dir.net"
check "the stored texts are kept" grep -qF "\$projectdir/x.txt" dir.tvproj
finish
