#!/usr/bin/env bash
# What a project stores never starts a netlist statement of its own: a design with every kind
# of stored text is saved, and for each quoted text of the saved project a copy is made with a
# character that ends a line (the C0 controls with NUL, DEL, the C1 controls, the line and
# paragraph separators, taken in turn), followed by a statement, put into that text; every one
# of those characters is then put into one text of each outcome (refused, written, free). No
# line of any netlist of a copy starts with the statement, except where the text is free
# netlist text (component templates and alter texts), and no line of the messages does; a
# netlist that is refused fails with its reason.
# Stored names stay as they are through a save; steps refuse such names at once. The files
# the engine opens (sources' files, N-port data files) are written as this system names
# them, and a sinusoidal current source writes its offset, amplitude and frequency in their
# places.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
. "$(cd "$(dirname "$0")" && pwd)/lib/refused_steps.sh"
enter_work_dir

mkdir -p data lib
printf '0 0\n1n 1\n' > data/src.pwl
printf '0 0\n1n 2\n' > lib/x.pwl
printf '0 1 0\n' > data/iq.txt
printf '1e9 1e-20\n' > data/noise.txt
printf 'R9 a b 1\n' > data/models.cir
cat > base.txt <<'S'
new-design D
new-design Sub
place-port Sub P1 n1
design-param Sub z0 50
place-component Sub R2 'R@ID %0 0 z0' 1=n1
place-port D Port1 in
port-add-source D Port1 vsdc Bias
port-add-source D Port1 vspwl Wave
port-add-source D Port1 vssin Drive
source-set D Wave file data/src.pwl
place-port D Port2 q
port-add-source D Port2 vssiq Mod
source-set D Mod file data/iq.txt
port-noise D Port2 on
port-noise-table D Port2 file data/noise.txt
place-source D V1 vsin a 0
place-component D R1 'R@ID %0 %1 50' 1=in 2=out
place-instance Sub D U1 P1=out
instance-param D U1 z0 75
design-variable D w 1mm
add-temperature D Room 25cel
add-include D Models data/models.cir
add-modulation D M1 GSM Butterworth br=2MHz
add-noise D N1 '1e9 0.5 0' '2e9 0.6 10'
add-nport-data D Load data/load.s2p 1
add-library D Lib lib/x.lib 0 sect
add-library D Inc lib/y.lib 0
add-options D Opts dc_maxiter=300
add-alter D Alt 'a1=.param w=2mm'
add-dc D OP 'w=LIN 1mm 2mm 0.5mm'
add-transient D Tr 0.1ns 10ns
add-lna D Lin LNAN 'F=LIN 1GHz 3GHz 1GHz'
add-hb1tone D HB 5 1GHz
add-hbntone D HBn 1GHz,1.1GHz 5,5
add-envelope D Env 1GHz 7
add-osc D Osc 7 1GHz
add-osc-ntone D OscN 1GHz 5
add-osc-search D Search 2GHz 4GHz 200
add-tvnoise D TV 1GHz 5 HB Shooting 'F=LIN 1MHz 2MHz 1MHz'
add-pxf D Pxf 1GHz 7 HB 2 1 'F=LIN 1MHz 10MHz 1MHz'
save
S
"$host" design base.tvproj base.txt > base.out 2>&1
check "the design is built" test $? -eq 0
setups="OP Tr Lin HB HBn Env Osc OscN Search TV Pxf"
{ echo "base.net base.net.err base.tvproj D"
  for s in $setups; do echo "base-$s.net base-$s.err base.tvproj D $s"; done; } > base-list.txt
"$host" netlist --each base-list.txt > base-list.out 2>&1
check "its netlist" grep -qx 'base.net: exit 0' base-list.out
for s in $setups; do
  check "the netlist of setup $s" grep -qx "base-$s.net: exit 0" base-list.out
done

# Every quoted text. The copies and the netlist runs are driven from Python.
python3 - "$host" "$setups" > sweep.out 2>&1 <<'P'
import os, re, subprocess, sys
host, setups = sys.argv[1], sys.argv[2].split()
text = open('base.tvproj', encoding='utf-8').read()
quoted = re.compile(r"'((?:[^'\\\n]|\\.)*)'")
# Every character the netlist code takes for a line's end (IsControlCharacter, the tab aside).
ends = re.compile('[\x00-\x08\x0a-\x1f\x7f\x85\u2028\u2029]')
# Where each quoted text lies: the setup block it is in (its name), and whether it is free
# netlist text by the rules (a component's template, an alter text).
spots = []
stack, line_start = [], 0
for number, line in enumerate(text.split('\n')):
    m = re.match(r"\s*{ '([^']*)'", line)
    if m:
        stack.append(m.group(1))
    m = re.match(r"\s*} '([^']*)'", line)
    if m and stack:
        stack.pop()
    free_line = "Prop('TarvicNetlist'" in line or any('alter' in b.lower() for b in stack)
    for q in quoted.finditer(line):
        spots.append((line_start + q.end(1), number + 1, stack[-1] if stack else '', free_line,
                      'SimSetup' in stack))
    line_start += len(line) + 1
# The setup of a spot inside a setup block: the name the block holds at its own level.
lines = text.split('\n')
def setup_at(number):
    # The innermost setup block around the line, and the name it holds at its own level.
    depth = 0
    for i in range(number - 1, -1, -1):
        if re.match(r"\s*} '", lines[i]):
            depth += 1
        elif re.match(r"\s*{ '", lines[i]):
            if depth > 0:
                depth -= 1
            elif re.match(r"\s*{ 'SimSetup'", lines[i]):
                level = 0
                for l in lines[i + 1:]:
                    if re.match(r"\s*{ '", l):
                        level += 1
                    elif re.match(r"\s*} '", l):
                        if level == 0:
                            return None
                        level -= 1
                    elif level == 0:
                        m = re.match(r"\s*Name='([^']*)'", l)
                        if m:
                            return m.group(1)
                return None
    return None
# The characters the one rule takes for a line's end (IsControlCharacter, the tab aside), as a
# project file writes them, and the carriage return and line feed pair.
chars = [chr(c) for c in range(0x20) if c != 9] + [chr(c) for c in range(0x7f, 0xa0)] + ['\u2028', '\u2029']
def stored(c):
    return {'\n': '\\n', '\r': '\\r'}.get(c, '\\u{%x}' % ord(c))
breaks = [stored(c) for c in chars] + ['\\r\\n']

# Each copy of the project has one quoted text with a line break and a statement after it,
# and is netlisted plain and with the setup the text belongs to. All copies are netlisted
# by two host processes, half the list each.
def netlist_all(copies):
    lists = ([], [])
    for n, (at, number, block, free, in_setup, brk) in enumerate(copies):
        name = 'copy%d' % n
        with open(name + '.tvproj', 'w', encoding='utf-8') as f:
            f.write(text[:at] + brk + '.include evil%d' % n + text[at:])
        s = setup_at(number) if in_setup else None
        for i, extra in enumerate([[]] + ([[s]] if s else [])):
            lists[n % 2].append(' '.join(['%s-%d.out' % (name, i), '%s-%d.err' % (name, i), name + '.tvproj', 'D'] + extra))
    procs = []
    for k, lines in enumerate(lists):
        open('list%d.txt' % k, 'w').write('\n'.join(lines) + '\n')
        procs.append(subprocess.Popen([host, 'netlist', '--each', 'list%d.txt' % k], stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT))
    status = {}
    for proc in procs:
        for line in proc.communicate()[0].decode('utf-8', 'replace').splitlines():
            m = re.match(r'(\S+): exit (\d+)$', line)
            if m:
                status[m.group(1)] = int(m.group(2))
            else:
                print('HOST: ' + line)
    # What each copy's netlists show: per netlist, whether it was refused, whether the
    # statement is in it (on a line of its own or not), and what is wrong.
    results = []
    for n, (at, number, block, free, in_setup, brk) in enumerate(copies):
        name, runs = 'copy%d' % n, []
        statement = '.include evil%d' % n
        for i in range(2):
            out = '%s-%d.out' % (name, i)
            if out not in status:
                if i == 0:
                    runs.append((False, False, ['NOT NETLISTED: line %d (%s) %s' % (number, block, brk)]))
                continue
            body = open(out, encoding='utf-8', errors='replace').read()
            err = open('%s-%d.err' % (name, i), encoding='utf-8', errors='replace').read()
            # The messages the command prints (they may come first) are not netlist.
            parts = re.split(r'(?:^|\n)messages:\n', body, maxsplit=1)
            body, told = parts[0], (parts[1] if len(parts) > 1 else '') + err
            where = 'line %d (%s) %s %s' % (number, block, brk, 'setup' if i else 'plain')
            found = []
            for kind, piece in (('LEAK', '' if free else body), ('MESSAGE LEAK', told)):
                started = [l for l in ends.split(piece) if l.lstrip().startswith(statement)]
                if started:
                    found.append(kind + ': ' + where + ': ' + started[0][:80])
            if status[out] != 0 and not told.strip():
                found.append('SILENT FAILURE: ' + where)
            elif status[out] == 0 and not body.strip():
                found.append('EMPTY NETLIST REPORTED AS SUCCESS: ' + where)
            runs.append((status[out] != 0, statement in body, found))
            os.remove(out)
            os.remove('%s-%d.err' % (name, i))
        os.remove(name + '.tvproj')
        results.append(runs)
    return results

# Every quoted text once, its line break sampled from the characters in turn; then every
# character in one text of each outcome the sample saw (refused; written, on a line of
# another statement; free netlist text, written as it stands), so that each character meets
# the one rule wherever it decides.
copies = [spot + (breaks[k % len(breaks)],) for k, spot in enumerate(spots)]
results = netlist_all(copies)
kinds = {}
for spot, runs in zip(spots, results):
    if any(r[0] for r in runs):
        kinds.setdefault('refused', spot)
    elif any(r[1] for r in runs):
        kinds.setdefault('free' if spot[3] else 'written', spot)
results += netlist_all([spot + (brk,) for spot in kinds.values() for brk in breaks])
leaks = silent = refused = runs = 0
for copy in results:
    for was_refused, seen, found in copy:
        runs += 1
        refused += was_refused
        for f in found:
            print(f)
            if 'LEAK' in f:
                leaks += 1
            else:
                silent += 1
print('outcomes sampled: ' + ' '.join(sorted(kinds)))
print('texts %d, runs %d, refused %d, leaks %d, silent %d' % (len(spots), runs, refused, leaks, silent))
P
check "the sweep ran" grep -q '^texts ' sweep.out
check "no statement of a stored text starts a line" bash -c '! grep -q "^LEAK" sweep.out'
check "no message line starts with it" bash -c '! grep -q "^MESSAGE LEAK" sweep.out'
check "every refusal tells why" bash -c '! grep -q "^SILENT\|^EMPTY" sweep.out'
check "every copy is netlisted" bash -c '! grep -q "^NOT NETLISTED\|^HOST" sweep.out'
check "the sample meets each outcome" grep -qx 'outcomes sampled: free refused written' sweep.out
check "some netlists were refused" bash -c "grep -q '^texts .* refused [1-9]' sweep.out"
grep '^texts\|^outcomes\|LEAK\|^SILENT\|^EMPTY\|^NOT\|^HOST' sweep.out | head -40

# A refused netlist names design, item and reason; a save keeps the stored name as it was.
sed "s/Pin('n1', Net='in')/Pin('n1', Net='in\\\\n.include evil')/" base.tvproj > net.tvproj
check "the net is stored with its line break" grep -qF "Net='in\\n.include evil'" net.tvproj
if "$host" netlist net.tvproj D > net.out 2> net.err; then
  echo "FAILED: a net with a line break must fail the netlist"; fail=$((fail + 1))
else
  check "the error names design, item and reason" \
    grep -qF "Design 'D', net 'in\\n.include evil' of pin 'n1' of 'Port1': the name cannot be written into the netlist: it holds a line break" net.out
  check "no statement of its own" bash -c "! grep -q '^\.include' net.out"
fi
if "$host" netlist net.tvproj D Tr > net.out 2>&1; then
  echo "FAILED: a setup's netlist of it must fail"; fail=$((fail + 1))
fi
# A run of it fails before any engine starts, and tells why.
printf 'result\n  analysis TRAN\n  times values 0 1e-9\n  voltage out real values 1\nend\ndone 0\n' > ok.job
if "$host" --engine-script ok.job analyze net.tvproj D Tr > run.out 2>&1; then
  echo "FAILED: a run of it must fail"; fail=$((fail + 1))
else
  check "the run tells why" grep -qF "net 'in\n.include evil' of pin 'n1' of 'Port1': the name cannot be written" run.out
  check "no engine ran" bash -c "! find . -name '*.cir.log' | grep -q ."
fi
printf 'save\n' > save.txt
cp net.tvproj again.tvproj
"$host" design again.tvproj save.txt > /dev/null 2>&1
check "saved, the stored net is as it was" grep -qF "Net='in\\n.include evil'" again.tvproj
cp again.tvproj third.tvproj
"$host" design third.tvproj save.txt > /dev/null 2>&1
check "save, reopen, save is byte for byte" cmp -s again.tvproj third.tvproj

# Steps that would store such a name fail at once, the project as it was: one script of them
# all, each marked as one that must be refused, saved after.
cr=$(printf '\r')
steps=("add-dc D OP2 'x${cr}.include e=1 2'" "place-port D P9 'n${cr}.include e'"
       "place-component D R7 'R@ID %0 0 1' '1=a${cr}b'" "port-refnode D Port1 'g${cr}.include e'"
       "place-source D 'V${cr}.include' vdc a 0" "place-source D V8 vdc 'a${cr}.include e' 0"
       "source-rename D Bias 'B${cr}.include e'")
refused_steps base.tvproj 'cannot be written into|bad net name|bad connection' "${steps[@]}"

# The files the engine opens, as this system names them, in one pair of double quotes.
here="$(pwd -P)"
mkdir -p "my data"
printf '0 0\n' > "my data/b c.pwl"
while IFS='|' read -r given expected; do
  sed "s|file data/src.pwl|file '$given'|" base.txt | grep -v '^add-\|^save' > files.txt
  printf 'save\n' >> files.txt
  rm -f files.tvproj
  "$host" design files.tvproj files.txt > files.out 2>&1
  "$host" netlist files.tvproj D > files.net 2>&1
  path=$(sed -n 's/.* PWL_FILE="\([^"]*\)".*/\1/p' files.net)
  check "'$given' is written as the file made" test "$path" = "$expected"
  check "'$given' names a file" test -f "$path"
done <<L
\$projectdir/data/src.pwl|$here/data/src.pwl
data/src.pwl|$here/data/src.pwl
$here/data/src.pwl|$here/data/src.pwl
my data/b c.pwl|$here/my data/b c.pwl
L
iq=$(sed -n 's/.* FILE="\([^"]*\)" .*/\1/p' base.net | grep -v '\.pwl$')
check "the I/Q file as the file made" test "$iq" = "$here/data/iq.txt"

# N-port data files too: a data block's and a placed component's model statement name the
# file made, blanks inside the one pair of quotes; nothing of the stored name is back-slashed.
mkdir -p ulib
printf '! data\n' > data/load.s2p
printf '! data\n' > "my data/n p.s2p"
printf '! data\n' > ulib/u.s2p
while IFS='|' read -r given expected; do
  printf "new-design N\nadd-nport-data N Load '%s' 1\nnport-component N N1 NPort '%s' 1=a 2=b\nsave\n" \
    "$given" "$given" > nport.txt
  rm -f nport.tvproj
  "$host" design nport.tvproj nport.txt > nport.out 2>&1
  check "N-port data '$given' is made" test $? -eq 0
  "$host" netlist nport.tvproj N > nport.net 2>&1
  check "N-port data '$given' is netlisted" test $? -eq 0
  sed -n 's/^\.nport [^ ]* [0-9]* file="\([^"]*\)"$/\1/p' nport.net > paths.txt
  check "'$given': a block's and a component's statement" test "$(wc -l < paths.txt)" -eq 2
  check "'$given': written as the file made" test "$(sort -u paths.txt)" = "$expected"
  check "'$given': names a file" test -f "$(head -1 paths.txt)"
done <<L
\$projectdir/data/load.s2p|$here/data/load.s2p
data/load.s2p|$here/data/load.s2p
$here/data/load.s2p|$here/data/load.s2p
\$projectdir\\my data\\n p.s2p|$here/my data/n p.s2p
L
# The user library's folder is the session's: the design's own netlist in that session.
printf '0 0\n' > ulib/u.pwl
cat > user.txt <<S
library-folders '' '$here/ulib' ''
new-design N
add-nport-data N Load '\$userlib/u.s2p' 1
place-port N P1 in
port-add-source N P1 vspwl W
source-set N W file '\$userlib/u.pwl'
nport-netlist N
S
rm -f user.tvproj
"$host" design user.tvproj user.txt > user.out 2>&1
check "user library files are netlisted" test $? -eq 0
check "the user library's N-port file as the file made" grep -qxF ".nport Load 1 file=\"$here/ulib/u.s2p\"" user.out
check "the user library's piecewise file as the file made" grep -qF " PWL_FILE=\"$here/ulib/u.pwl\"" user.out

# A sinusoidal current source made in the port dialog.
cat > current.txt <<'S'
new-design C
place-port C Port1 in
port-item-edit C Port1 'text 1106=0; select 1108=Current; click 1125; click 1' 'dialog 221: click 1'
save
S
"$host" design current.tvproj current.txt > current.out 2>&1
check "the current source is made" test $? -eq 0
"$host" netlist current.tvproj C > current.net 2>&1
check "offset, amplitude and frequency in their places" grep -q "^ISinusoidal1 in 0 SIN(0 1 1000000000 0 0 " current.net
# Placed on the schematic, a source is a component: its line is its model's keyword, its nets
# and its parameters in the model's order, so a sinusoidal current source given its kind in
# its dialog writes offset, amplitude and frequency in that order too.
printf "new-design C\nplace-source C I1 isin a 0\nsource-item-edit C isin1 'select 1123=Sinusoidal; click 1'\nsave\n" \
  > placed.txt
rm -f placed.tvproj
"$host" design placed.tvproj placed.txt > placed.out 2>&1
check "the placed current source is made" test $? -eq 0
"$host" netlist placed.tvproj C > placed.net 2>&1
check "the placed current source's line" grep -qx "issin:I1 a 0 0 0 1000000000 0 0 0 1 0 " placed.net
finish
