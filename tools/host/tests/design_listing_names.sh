#!/usr/bin/env bash
# A stored name prints as itself in every listing: a design with every kind of named item is
# saved, and for each quoted text of the saved project a copy is made with every character
# that ends a line (the C0 controls with NUL, DEL, the C1 next-line, the line and paragraph
# separators), each followed by a statement, put into that text. Every listing step of the
# step table (the steps that take only a design, read from `tarvic-host help design`; a
# step without a row here fails the test) and `analyze P D solutions` run on each copy: no
# line of their output, nor of their messages, starts with the statement. A step refused
# for what was typed echoes it the same way.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

# The steps that take only a design (or nothing), and which of them list what is stored.
"$host" help design > help.txt
sed -n 's/^  \([a-z][a-z0-9-]*\)\( \(.*\)\)\{0,1\}$/\1|\3/p' help.txt |
  awk -F'|' '$2 == "D" || $2 == "" || $2 == "D [NAME]" {print $1}' > steps.txt
check "the step table lists steps of a design" test -s steps.txt
# step|listing, or why it is not run here
cat > table.txt <<'T'
list|listing
tree|listing
setup-list|listing
ports|listing
sources|listing
imported|listing
reports|listing
port-names|listing
spice-definitions|listing
script|listing
analysis-folder|listing
folder-menus|listing
line-props|listing
substrates|listing
materials|listing
design-menu|listing
editor-view|needs an editor opened first (editor D schematic), which changes the session
cosim-text|listing
export-sweeps|listing
nport-netlist|the netlist: its free texts are written as they stand (swept with the netlist)
undo|changes the design
redo|changes the design
copy-instance|changes the project
new-design|changes the project
tree-paste|changes the design
report-analyze|runs the engine
report-update|listing
value-kinds|the system's own table of fields and their kinds: it prints no stored text
save|writes the project
T
while read -r step; do
  check "the step '$step' has a row" grep -q "^$step|" table.txt
done < steps.txt
listing=$(grep '|listing$' table.txt | cut -d'|' -f1)

mkdir -p data
printf '0 0\n1n 1\n' > data/src.pwl
printf '! data\n' > data/load.s2p
cat > base.txt <<'S'
new-design D
new-design Sub
place-port Sub P1 n1
place-port D Port1 in
port-add-source D Port1 vspwl Wave
source-set D Wave file data/src.pwl
place-port D Port2 out
place-source D V1 vsin a 0
place-component D R1 'R@ID %0 %1 50' 1=in 2=out
place-instance Sub D U1 P1=out
design-variable D w 1mm
add-temperature D Room 25cel
add-include D Models data/models.cir
add-modulation D M1 GSM Butterworth br=2MHz
add-noise D N1 '1e9 0.5 0'
add-nport-data D Load data/load.s2p 1
add-library D Lib data/x.lib 0 sect
add-options D Opts dc_maxiter=300
add-alter D Alt 'a1=.param w=2mm'
add-dc D OP 'w=LIN 1mm 2mm 0.5mm'
add-lna D Lin LNA 'F=LIN 1GHz 3GHz 1GHz'
add-substrate D Sub1
material-add Gold conductivity=4.1e7
automation D ImportData [ @DataTable ColumnNames= [ Freq Gain ] ColumnUnits= [ GHz dB ] Row= [ 1 10.5 ] ] Gain 1
report D Lin Gain1 x=F y=S(Port2,Port1)
save
S
"$host" design base.tvproj base.txt > base.out 2>&1
check "the design is built" test $? -eq 0
grep -i "error\|tarvic-host:" base.out | head -5
# One script of every listing step, for both designs.
for d in D Sub; do for s in $listing; do
  case "$s" in materials) echo "$s" ;; *) echo "$s $d" ;; esac
done; done > listings.txt
"$host" design base.tvproj listings.txt > listings.out 2>&1
check "every listing step runs on the design" test $? -eq 0
grep "tarvic-host:" listings.out | head -5

python3 - "$host" > sweep.out 2>&1 <<'P'
import concurrent.futures, os, re, subprocess, sys
host = sys.argv[1]
text = open('base.tvproj', encoding='utf-8').read()
quoted = re.compile(r"'((?:[^'\\\n]|\\.)*)'")
# Every character that ends a line for a reader of the output (the tab aside).
ends = re.compile('[\x00-\x08\x0a-\x1f\x7f\x85\u2028\u2029]')
spots = [m.end(1) for m in quoted.finditer(text)]
breaks = ('\\n', '\\r', '\\u{b}', '\\u{c}', '\\u{0}', '\\u{7f}', '\\u{85}', '\\u{2028}', '\\u{2029}')
def one(job):
    n, at = job
    statement = '.include evil%d' % n
    name = 'copy%d.tvproj' % n
    open(name, 'w', encoding='utf-8').write(text[:at] + ''.join(b + statement for b in breaks) + text[at:])
    found = []
    runs = ([host, 'design', name, 'listings.txt'], [host, 'analyze', name, 'D', 'solutions'])
    for run in runs:
        r = subprocess.run(run, capture_output=True)
        out = r.stdout.decode('utf-8', 'replace') + r.stderr.decode('utf-8', 'replace')
        # A netlist's free texts (alter texts, templates) are written as they stand.
        lines = [l for l in ends.split(out) if l.lstrip().startswith(statement)]
        if lines:
            found.append('LEAK: copy %d (%s): %s' % (n, ' '.join(run[1:2] + run[3:]), lines[0][:80]))
    os.remove(name)
    return found
leaks = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    for found in pool.map(one, list(enumerate(spots, 1))):
        for f in found:
            print(f)
            leaks += 1
print('texts %d, leaks %d' % (len(spots), leaks))
P
check "the sweep ran" grep -q '^texts [1-9]' sweep.out
check "no listing line starts with a stored text's statement" bash -c '! grep -q "^LEAK" sweep.out'
grep '^texts\|LEAK' sweep.out | head -20

# Typed texts a step refuses are echoed in its error as escapes, in a refused step's line
# and in the error that ends a script.
ls=$'\u2028'
nel=$'\u0085'
cr=$'\r'
cat > typed.txt <<S
refused design-variable D 'w${ls}.include evilV' 1mm
refused rename D Room 'R${nel}.include evilR'
refused source-rename D Wave 'W${cr}.include evilS'
refused add-nport-data D NP 'data/a${ls}.include evilN.s2p' 1
refused source-set D Wave file 'data/s${ls}.include evilF.pwl'
refused list 'D${ls}.include evilD'
design-variable D 'w${nel}.include evilE' 1mm
S
cp base.tvproj typed.tvproj
"$host" design typed.tvproj typed.txt > typed.out 2>&1
check "the script ends with the refused step" test $? -ne 0
check "each refused step is told" test "$(grep -c '^refused: ' typed.out)" -eq 6
check "the last error is told" grep -q "typed.txt:7: " typed.out
check "no line of the errors starts with the typed text after its break" \
  python3 -c "import re,sys; t=open('typed.out',encoding='utf-8').read(); sys.exit(any(l.lstrip().startswith('.include') for l in re.split('[\x00-\x08\x0a-\x1f\x7f\x85\u2028\u2029]', t)))"
check "the refused texts are shown as escapes" grep -qF '\u2028.include evilV' typed.out
finish
