#!/usr/bin/env python3
"""Random design scripts, checked step by step against the rules every step keeps.

The scripts are built while they run, from what the host lists: its design steps and their
argument words (`help design`), the fields whose values are of a known kind (`value-kinds`),
the items the design holds (its listings) and the controls of each dialog a step plays (the
dialog numbers the step prints, the controls their templates in resources/ give). Each
argument is drawn from pools of right and wrong texts; a step may run inside `refused`.

Each step is its own host run on the project the step before saved:

    listings; save BEFORE; STEP; listings; save

so the run tells the design before the step (which is the reopened design after the step
before), the file before, what the step said, the design after and the file after. A step
that failed is run once more inside `refused`, followed by the listings: what the design is
after the failure. The steps that set up the host (its library folders, its servers) are
kept as a host keeps them: each later run of the script plays them first. What the runs
tell, step after step, is the transcript; the checker reads only transcripts, so a recorded
transcript stays a fixture whatever the host becomes.

The rules, each written once (check_step):
  a  outcome: a step fails if and only if it posted an error, its member answered a non-zero
     code, or it changed nothing of what it named; a failed step leaves the design as it was
  b  only what was named changes; a dialog step with no action before OK or Finish changes
     nothing (each step runs alone on a copy)
  c  the netlist says what the design says: a node for every pin, values of their field's
     kind, file names as the design names them, models defined, no line of stored text
  d  round trip: reopened, the listings and the netlist are the same, and saved again the
     file is byte for byte the same
  e  no crash, no hang, no "Assertion failed", no sanitizer report

A failing script is cut down to the fewest steps that still break the same rule, and
printed with its seed.

  script_rules.py --host PATH [--seed N] [--scripts K] [--steps S] [--jobs J] [--known FILE]
  script_rules.py --check TRANSCRIPT...      (prints the findings of recorded transcripts)
  script_rules.py --replay FILE... --host PATH
                                             (runs each script of steps, one a line, and checks it)
"""
import argparse
import hashlib
import json
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
SOURCE = os.path.abspath(os.path.join(TESTS, '..', '..', '..'))
SAMPLES = os.path.join(TESTS, '..', 'samples')

# A host run that takes longer than this hangs (a step takes well under a second).
HANG_SECONDS = float(os.environ.get('SCRIPT_RULES_HANG', '60'))

# The listings that tell the design, in the order they run; the last is the netlist.
LISTINGS = ['list', 'setup-list', 'ports', 'sources', 'substrates', 'imported', 'nport-netlist']
ITEM_LISTINGS = ['list', 'setup-list', 'ports', 'sources', 'substrates', 'imported']

# Steps that change no design (they list, ask, or set up the host for later steps).
QUERY_STEPS = {
    'save', 'script', 'design-menu', 'editor-view', 'library-folders', 'install-server', 'list', 'tree',
    'tree-copy', 'check-name', 'folder-menus', 'analysis-folder', 'setup-list', 'setup-netlist',
    'setup-sweeps', 'setup-outputs', 'catalog', 'quantities', 'options-text', 'alter-text', 'cosim-text',
    'ports', 'port-template', 'port-names', 'port-references', 'spice-definitions', 'port-item-select',
    'sources', 'value-kinds', 'source-item-select', 'source-item-menu', 'line-props', 'nport-template',
    'nport-netlist', 'find-element', 'substrates', 'materials', 'reports', 'export-sweeps', 'imported',
    'noise-viewer', 'editor', 'apply-variation', 'report-analyze', 'layout-layers', 'report-update',
}
# Steps drawn more often than the rest (extra draws): those that set a field's value.
WEIGHTS = {'automation': 4, 'source-set': 3, 'component-prop': 2, 'schematic-edit': 2, 'setup-wizard-edit': 2,
           'block-item-edit': 2, 'place-source': 1, 'schematic-place': 1, 'edit-options': 1, 'port-impedance': 1}
# Steps left out of random scripts: they run the engine, or set up the host for the rest.
SKIPPED_STEPS = {'report-analyze', 'noise-viewer', 'report', 'report-update', 'install-server', 'save'}

# The fixture every script starts from: the sample with one item of each kind it edits.
DESIGN = 'LowNoiseAmp'
FIXTURE = [
    "place-source LowNoiseAmp V1 vdc vdd 0",
    "port-add-source LowNoiseAmp Port1 vssin Drive",
    "add-options LowNoiseAmp Opt hb_stop=5",
    "add-noise LowNoiseAmp N1 '1e9 0.5 0'",
    "add-modulation LowNoiseAmp M1 GSM Butterworth",
    "add-osc-ntone LowNoiseAmp SOscN 1GHz 5",
    "add-hb1tone LowNoiseAmp HB 5 1GHz",
    "add-library LowNoiseAmp Lib models/l.lib 0",
    "design-variable LowNoiseAmp w 1mm",
    "place-component LowNoiseAmp R1 'R@ID %0 %1 50' 1=in 2=out",
    "save",
]
MARK_NAME = 'ZzRuleMark'
# The statement a stored text carries after a line end: no netlist line may start with it.
INJECTED = 'Rinjected'

# ---------------------------------------------------------------------------------------
# Units of the kinds the host names, lower-cased: a text with one of them is of that kind.
UNITS = {
    'frequency': ['hz', 'khz', 'mhz', 'ghz', 'thz'],
    'time': ['s', 'ms', 'us', 'ns', 'ps', 'fs', 'sec'],
    'voltage': ['v', 'mv', 'uv', 'kv', 'nv'],
    'current': ['a', 'ma', 'ua', 'na', 'pa', 'ka'],
    'resistance': ['ohm', 'kohm', 'mohm', 'megohm'],
    'capacitance': ['f', 'pf', 'nf', 'uf', 'mf', 'ff'],
    'inductance': ['h', 'nh', 'uh', 'mh', 'ph'],
    'length': ['m', 'mm', 'um', 'cm', 'nm', 'mil', 'in', 'meter', 'km', 'ft'],
    'temperature': ['cel', 'kel', 'fah'],
    'power': ['w', 'mw', 'dbm', 'dbw', 'uw', 'kw'],
    'angle': ['deg', 'rad'],
    'conductance': ['mho', 'sie'],
}
RIGHT = {
    'frequency': ['3GHz', '1.5MHz', '2e9', '3G'], 'time': ['5ns', '1us', '3n', '2e-9'],
    'voltage': ['5V', '3mV', '2', '1.5'], 'current': ['2mA', '1A', '3m'],
    'resistance': ['50ohm', '75', '1k'], 'capacitance': ['3pF', '1F', '2p'],
    'inductance': ['2nH', '1H', '4n'], 'length': ['1mm', '2um', '3'], 'temperature': ['25cel', '300', '290kel'],
    'power': ['1W', '10dBm', '2'], 'angle': ['30deg', '1rad', '45'], 'conductance': ['0.02', '1mho'],
}
OTHER = {k: v[0] for k, v in RIGHT.items()}


def unit_kind(unit):
    u = unit.lower()
    for kind, units in UNITS.items():
        if u in units:
            return kind
    return None


NUMBER = re.compile(r'(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?([A-Za-z_]\w*)?')
SCALES = {'t', 'g', 'meg', 'k', 'm', 'u', 'n', 'p', 'f', 'a', 'mil'}


def literal_kind(letters):
    """The kind of a number's letters: None for a bare number or a scale letter alone."""
    if not letters:
        return None
    low = letters.lower()
    if low == 'f':  # a farad, as the host reads 3F
        return 'capacitance'
    if low in SCALES:  # a scale letter alone
        return None
    k = unit_kind(low)
    if k:
        return k
    for scale in ('meg', 't', 'g', 'k', 'm', 'u', 'n', 'p', 'f', 'a'):
        if low.startswith(scale) and unit_kind(low[len(scale):]):
            return unit_kind(low[len(scale):])
    return '?'


def expression_kind(text):
    """The kind a constant expression reads as: a kind, None (a bare number), '?' (a name
    or a form the checker does not know), or 'mixed' (a product of kinds)."""
    t = text.strip()
    if not t or not re.fullmatch(r'[\w\s.+\-*/()]+', t):
        return '?'
    tokens = re.findall(r'\d+\.?\d*(?:[eE][+-]?\d+)?[A-Za-z_]\w*|\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+\w*|[A-Za-z_]\w*|[-+*/()]', t)
    if ''.join(tokens) != re.sub(r'\s+', '', t):
        return '?'
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else None

    def primary():
        tok = peek()
        if tok is None:
            raise ValueError
        pos[0] += 1
        if tok == '(':
            k = add()
            if peek() != ')':
                raise ValueError
            pos[0] += 1
            return k
        if tok in '+-':
            return primary()
        m = NUMBER.fullmatch(tok)
        if m:
            return literal_kind(m.group(3))
        return '?'  # a name

    def mul():
        k = primary()
        while peek() in ('*', '/'):
            op = peek()
            pos[0] += 1
            r = primary()
            if k == '?' or r == '?':
                k = '?'
            elif r is None:
                pass
            elif k is None and op == '*':
                k = r
            else:
                k = 'mixed'
        return k

    def add():
        k = mul()
        while peek() in ('+', '-'):
            pos[0] += 1
            r = mul()
            if k == '?' or r == '?':
                k = '?'
            elif k is None:
                k = r
            elif r is not None and r != k:
                k = 'mixed'
        return k

    try:
        k = add()
        if pos[0] != len(tokens):
            return '?'
        return k
    except (ValueError, TypeError):
        return '?'


# ---------------------------------------------------------------------------------------
# What the host lists.

def run_host(host, args, cwd, stdin=None, timeout=None):
    """Runs the host; answers (exit code or 'hang', stdout, stderr)."""
    try:
        p = subprocess.run([host] + args, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout or HANG_SECONDS)
        return p.returncode, p.stdout.decode('utf-8', 'replace'), p.stderr.decode('utf-8', 'replace')
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b'').decode('utf-8', 'replace')
        err = (e.stderr or b'').decode('utf-8', 'replace')
        return 'hang', out, err


def read_steps(help_text):
    """The design steps and their argument words, as `help design` lists them."""
    steps = {}
    on = False
    for line in help_text.split('\n'):
        if line.startswith('steps '):
            on = True
            continue
        if on and re.match(r'^  [a-z]', line):
            words = line.split()
            steps[words[0]] = words[1:]
    return steps


def read_step_marks(help_text):
    """Each step's mark in `help design` ('asks', 'may keep', 'sets up the host'; '' for a
    step that changes what it names): {step: mark}."""
    marks, name = {}, None
    on = False
    for line in help_text.split('\n'):
        if line.startswith('steps '):
            on = True
            continue
        if not on:
            continue
        if re.match(r'^  [a-z]', line):
            name = line.split()[0]
            marks[name] = ''
        elif name and line.startswith('      '):
            m = re.search(r' \[(asks|may keep|sets up the host)\]$', line)
            if m:
                marks[name] = m.group(1)
            name = None
    return marks


def read_changing_steps(help_text):
    """The steps that change what they name, as `help design` marks them: those whose line of
    help bears no mark. None where the help marks no step."""
    marks = read_step_marks(help_text)
    return sorted(s for s, m in marks.items() if not m) if any(marks.values()) else None


def read_host_setup_steps(help_text):
    """The steps that set up the host, as `help design` marks them."""
    return sorted(s for s, m in read_step_marks(help_text).items() if m == 'sets up the host')


def read_controls():
    """Each dialog's controls from the resource templates: {dialog: [(id, kind, text)]}."""
    files = [os.path.join(SOURCE, 'resources', f) for f in
             ('FactoryResources.cpp', 'SubstrateTemplates.h', 'SourceDescTemplates.h')]
    groups, dialogs, pages = {}, {}, set()
    for f in files:
        try:
            text = open(f, encoding='utf-8', errors='replace').read()
        except OSError:
            continue
        current = None
        for line in text.split('\n'):
            m = re.match(r'\s*(?:static\s+)?const\s+ControlResource\s+(\w+)\[\]\s*=\s*\{', line) or \
                re.match(r'\s*#define\s+(TARVIC_\w+_CONTROLS)\b', line)
            if m:
                current = m.group(1)
                groups.setdefault(current, [])
                line = line[m.end():]
            if current is None:
                pass
            else:
                for c in re.finditer(r'\{(\d+),\s*ControlKind::(\w+),\s*L"((?:[^"\\]|\\.)*)"', line):
                    groups[current].append((int(c.group(1)), c.group(2), c.group(3).replace('\\n', '\n')))
                for r in re.findall(r'\b(TARVIC_\w+_CONTROLS)\b', line):
                    if r != current:
                        groups[current].append(r)
                if '};' in line or (current.startswith('TARVIC_') and not line.rstrip().endswith('\\')):
                    current = None
            for d in re.finditer(r'\{(\d+),\s*L"([^"]*)",\s*(?:\w+::)?(k\w+),', line):
                dialogs[int(d.group(1))] = d.group(3)
                if not d.group(2):
                    pages.add(int(d.group(1)))

    def expand(name, seen=()):
        out = []
        for e in groups.get(name, []):
            if isinstance(e, str):
                if e not in seen:
                    out += expand(e, seen + (name,))
            else:
                out.append(e)
        return out

    out = {n: [c for c in expand(g) if c[0] > 0] for n, g in dialogs.items()}
    # The pages (dialogs without a title of their own, shown inside a sheet or a wizard).
    out['pages'] = sorted(pages)
    return out


def read_kinds(text):
    """The value-kinds table: [(what, words...)]."""
    return [line.split() for line in text.split('\n') if re.match(r'^(source|port|option|setup) ', line)]


# ---------------------------------------------------------------------------------------
# The listings of a run's output: markers split it.

def mark(i):
    return '%s%d' % (MARK_NAME, i)


def listing_steps(design, first_mark):
    out = []
    for n, l in enumerate(LISTINGS):
        out.append('check-name %s %s' % (design, mark(first_mark + n)))
        out.append('%s %s' % (l, design))
    out.append('check-name %s %s' % (design, mark(first_mark + len(LISTINGS))))
    return out


def split_listings(out, first_mark):
    """The listings' texts between the markers, or None where the markers are not all there."""
    lines = out.split('\n')
    where = []
    for n in range(len(LISTINGS) + 1):
        m = mark(first_mark + n)
        idx = [i for i, l in enumerate(lines) if m in l]
        if not idx:
            return None, out
        where.append(idx[0])
    got = {}
    for n, l in enumerate(LISTINGS):
        got[l] = '\n'.join(lines[where[n] + 1:where[n + 1]])
    rest = '\n'.join(lines[:where[0]] + lines[where[-1] + 1:])
    return got, rest


def items(text):
    """A listing's items: {key: text}; a line at column 0 starts one, indented lines belong
    to it; the key is what comes before its first ':' (or its first word)."""
    found, key = {}, None
    for line in text.split('\n'):
        if not line.strip():
            continue
        if not line[0].isspace():
            m = re.match(r"\w+ '((?:[^']|'')*)':", line) or re.match(r'([^:]*):', line)
            key = (m.group(1) if m else line.split()[0]).strip()
            base, n = key, 2
            while key in found:
                key = '%s#%d' % (base, n)
                n += 1
            found[key] = line
        elif key is not None:
            found[key] += '\n' + line
    return found


# ---------------------------------------------------------------------------------------
# Running a script: the transcript.

def sha(path):
    try:
        return hashlib.sha256(open(path, 'rb').read()).hexdigest()
    except OSError:
        return None


class Runner:
    def __init__(self, host, work):
        self.host = os.path.abspath(host)
        self.work = work
        self.calls = 0
        # The host setup steps of the script so far (library folders, servers): the host a
        # user runs keeps them from project to project, so each later run starts with them.
        self.setup = []
        self.setup_steps = set()  # the steps that set up the host (start)

    def prepare(self, tables):
        """The folder a script runs in: the files its pools name, and the fixture."""
        w = self.work
        for d in ('data', 'models', 'lib', 'a folder'):
            os.makedirs(os.path.join(w, d), exist_ok=True)
        open(os.path.join(w, 'data', 'load.s2p'), 'w').write('# GHz S MA R 50\n1 0.5 0\n2 0.4 10\n')
        open(os.path.join(w, 'data', 'two.s2p'), 'w').write('# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n')
        open(os.path.join(w, 'models', 'l.lib'), 'w').write('* library\n')
        open(os.path.join(w, 'models', 'a.cir'), 'w').write('* models\n')
        open(os.path.join(w, 'data', 'src.pwl'), 'w').write('0 0\n1n 1\n')
        # A two-port's network solution packed as the engine is served N-port data.
        rc, out, err = run_host(self.host, ['network', 'pack', os.path.join(HERE, 'two_port_nport.txt')], w)
        if rc != 0:
            raise RuntimeError('the packed N-port data cannot be made: %s %s' % (rc, err))
        open(os.path.join(w, 'data', 'packed.txt'), 'w').write(out)
        shutil.copy(os.path.join(SAMPLES, 'sample.tvproj'), os.path.join(w, 'fixture.tvproj'))
        open(os.path.join(w, 'fixture.txt'), 'w').write('\n'.join(FIXTURE) + '\n')
        rc, out, err = run_host(self.host, ['design', 'fixture.tvproj', 'fixture.txt'], w)
        if rc != 0:
            raise RuntimeError('the fixture does not build: %s %s' % (rc, err))

    def start(self, setup_steps=()):
        self.setup_steps = set(setup_steps)
        shutil.copy(os.path.join(self.work, 'fixture.tvproj'), os.path.join(self.work, 'p.tvproj'))
        shutil.rmtree(os.path.join(self.work, 'p.results'), ignore_errors=True)
        self.setup = []
        if os.path.isdir(os.path.join(self.work, 'fixture.results')):
            shutil.copytree(os.path.join(self.work, 'fixture.results'), os.path.join(self.work, 'p.results'))

    def step(self, design, step):
        """Runs one step on p.tvproj; answers its record."""
        w = self.work
        before = listing_steps(design, 0)
        sw = step_words(step)
        after_design = sw[2] if sw[:1] == ['rename-design'] and len(sw) >= 3 and sw[1].lower() == design.lower() \
            else design
        after = listing_steps(after_design, 100)
        script = self.setup + before + ['save before.tvproj', step] + after + ['save']
        open(os.path.join(w, 's.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
        shutil.copy(os.path.join(w, 'p.tvproj'), os.path.join(w, 'prior.tvproj'))
        try:
            os.remove(os.path.join(w, 'before.tvproj'))
        except OSError:
            pass
        self.calls += 1
        rc, out, err = run_host(self.host, ['design', 'p.tvproj', 's.txt'], w)
        rec = {'step': step, 'design': design, 'after_design': after_design, 'rc': rc,
               'line': len(self.setup) + len(before) + 2}
        if self.setup:
            rec['setup'] = list(self.setup)
        # A step's or listing's failure names its line; a warning a step shows is not one.
        m = re.search(r'^tarvic-host: s\.txt:(\d+): (?!warning: )', err, re.M)
        rec['fail_line'] = int(m.group(1)) if m else None
        # The listing that failed, where a line other than the step's failed.
        if rec['fail_line'] and rec['fail_line'] != rec['line']:
            n = rec['fail_line'] - 1
            rec['failed_listing'] = script[n] if 0 <= n < len(script) else '?'
        got_before, rest = split_listings(out, 0)
        got_after, rest = split_listings(rest, 100) if got_before is not None else (None, rest)
        rec['before'] = got_before
        rec['after'] = got_after
        # What the step itself printed: between the before listings' last marker and the after's first.
        lines = out.split('\n')
        s = [i for i, l in enumerate(lines) if mark(len(LISTINGS)) in l]
        e = [i for i, l in enumerate(lines) if mark(100) in l]
        if s:
            rec['out'] = '\n'.join(lines[s[0] + 1:(e[0] if e else len(lines))])
            rec['out'] = '\n'.join(l for l in rec['out'].split('\n') if not l.startswith('project saved: before.tvproj'))
        else:
            rec['out'] = out
        rec['err'] = err
        rec['file_before'] = sha(os.path.join(w, 'before.tvproj'))
        rec['file_prior'] = sha(os.path.join(w, 'prior.tvproj'))
        rec['file_after'] = sha(os.path.join(w, 'p.tvproj'))
        rec['diff'] = ''
        if rec['file_before'] and rec['file_before'] != rec['file_prior']:
            rec['diff'] = file_diff(os.path.join(w, 'prior.tvproj'), os.path.join(w, 'before.tvproj'))
        if rc != 0 and rc != 'hang' and rec['fail_line'] is not None and rec['fail_line'] != rec['line']:
            # The step's line passed, a listing's did not: the design is as the step left it,
            # unsaved; the next step starts from the file as it was.
            shutil.copy(os.path.join(w, 'prior.tvproj'), os.path.join(w, 'p.tvproj'))
        elif rc != 0 and rc != 'hang':
            # Failed: what the design is after the failure (inside `refused` the script goes on).
            inner = step[len('refused '):] if step.startswith('refused ') else step
            if not step.startswith('refused '):
                script = self.setup + ['refused ' + inner] + listing_steps(design, 100)
                open(os.path.join(w, 'r.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
                shutil.copy(os.path.join(w, 'prior.tvproj'), os.path.join(w, 'q.tvproj'))
                self.calls += 1
                rc2, out2, err2 = run_host(self.host, ['design', 'q.tvproj', 'r.txt'], w)
                got, _ = split_listings(out2, 100)
                rec['refused_run'] = {'rc': rc2, 'after': got, 'err': err2}
            # The project file is as it was.
            shutil.copy(os.path.join(w, 'prior.tvproj'), os.path.join(w, 'p.tvproj')) \
                if rec['file_after'] != rec['file_prior'] else None
        if sw[:1] and sw[0] in self.setup_steps and rc != 'hang' and \
                (rc == 0 or (rec['fail_line'] is not None and rec['fail_line'] > rec['line'])):
            self.setup.append(step)
        return rec

    def close(self, design):
        """The last reopen: the listings of the project the last step saved."""
        script = self.setup + listing_steps(design, 0) + ['save before.tvproj']
        open(os.path.join(self.work, 's.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
        self.calls += 1
        rc, out, err = run_host(self.host, ['design', 'p.tvproj', 's.txt'], self.work)
        got, _ = split_listings(out, 0)
        return {'step': None, 'design': design, 'rc': rc, 'before': got, 'err': err, 'out': '',
                'file_before': sha(os.path.join(self.work, 'before.tvproj')),
                'file_prior': sha(os.path.join(self.work, 'p.tvproj')),
                'diff': file_diff(os.path.join(self.work, 'p.tvproj'), os.path.join(self.work, 'before.tvproj'))
                if sha(os.path.join(self.work, 'p.tvproj')) != sha(os.path.join(self.work, 'before.tvproj')) else ''}


def file_diff(a, b):
    try:
        la = open(a, encoding='utf-8', errors='replace').read().split('\n')
        lb = open(b, encoding='utf-8', errors='replace').read().split('\n')
    except OSError:
        return 'missing'
    import difflib
    return '\n'.join(list(difflib.unified_diff(la, lb, lineterm='', n=0))[2:12])


# ---------------------------------------------------------------------------------------
# The checker: the rules, each written once, over a transcript's records.

class Finding:
    def __init__(self, rule, check, step, text):
        self.rule, self.check, self.step, self.text = rule, check, step, text

    def signature(self):
        """What a known-open entry names: the rule's check and the step's name."""
        name = (self.step or '(reopen)').split()
        if name and name[0] == 'refused' and len(name) > 1:
            name = name[1:]
        return '%s %s' % (self.check, name[0] if name else '-')

    def __repr__(self):
        return '%s: %s: %s (step: %s)' % (self.rule, self.check, self.text, self.step)


def words_of(step):
    try:
        return shlex.split(step, posix=True)
    except ValueError:
        return step.split()


def step_words(step):
    """The step's words as the host reads them (quotes '' doubled)."""
    out, i = [], 0
    while i < len(step):
        if step[i] in ' \t\r':
            i += 1
            continue
        if step[i] == '#':
            break
        w = ''
        if step[i] == "'":
            i += 1
            while i < len(step):
                if step[i] == "'":
                    if i + 1 < len(step) and step[i + 1] == "'":
                        w += "'"
                        i += 2
                        continue
                    i += 1
                    break
                w += step[i]
                i += 1
        else:
            while i < len(step) and step[i] not in ' \t\r':
                w += step[i]
                i += 1
        out.append(w)
    return out


EDIT_ACTIONS = ('text ', 'select ', 'check ', 'type ')
SANITIZER_WORDS = ('Assertion failed', 'AddressSanitizer', 'LeakSanitizer', 'runtime error:', 'UndefinedBehaviorSanitizer')
# Dialog steps whose OK makes something new (an untouched dialog of theirs makes it too).
MAKING_DIALOG_STEPS = {'setup-wizard', 'resonant-search', 'dialog-add-options', 'dialog-add-alter', 'insert-nport'}


def dialog_untouched(words, tables):
    """Whether a dialog step's UI scripts hold no edit: each ends with OK or Finish, and
    before that only pages, focus and the buttons that open a further dialog to look."""
    scripts = [w for w in words[2:] if re.search(r'\b(click|text|select|check|page|close|type|focus)\b', w)]
    if not scripts:
        return False
    ends_ok = False
    for s in scripts:
        body = re.sub(r'^\s*dialog \d+:', '', s)
        acts = [a.strip() for a in body.split(';') if a.strip()]
        if not acts:
            return False
        for a in acts[:-1]:
            if a.startswith(EDIT_ACTIONS) or a in ('enter', 'close'):
                return False
            m = re.match(r'click (\d+)$', a)
            if m and int(m.group(1)) not in tables.get('look_buttons', []):
                return False
        if acts[-1] not in ('click 1', 'click 12325'):
            return False
        ends_ok = True
    return ends_ok


def names_in(words):
    """The names a step gives: its words and the parts of its words (NAME=VALUE, lists)."""
    out = set()
    for w in words:
        for part in re.split(r"[\s=,;:\[\]'|]+", w):
            if part:
                out.add(part.lower())
    return out


def value_fields(tables):
    """{(model, parameter): kind} of the sources' parameters of a known kind."""
    fields = {}
    for row in tables.get('kinds', []):
        if row[0] == 'source' and len(row) >= 4:
            fields[(row[1].lower(), row[2].lower())] = row[3].lower()
    return fields


def netlist_findings(netlist, sources_text, tables, err, step, pins=None):
    """Rule c: what the netlist says against what the design says."""
    found = []
    fields = value_fields(tables)
    macros = tables.get('macros', [])
    pins = pins or {}
    for line in netlist.split('\n'):
        s = line.rstrip()
        if not s.strip():
            continue
        if s.lstrip().startswith(INJECTED):
            found.append(('c', 'c.stored-text-line', 'a line starts with stored text: %r' % s))
        m = re.match(r'^(\w+):(\S+)(.*)$', s)
        if m:
            inst, rest = m.group(2), m.group(3)
            nets = pins.get(inst)
            toks = rest.split(' ')[1:] if rest.startswith(' ') else []
            if rest and not rest.startswith(' '):
                found.append(('c', 'c.empty-node', 'an instance line whose nodes run into its name: %r' % s))
            elif nets is not None and '' in [n.strip() for n in nets]:
                found.append(('c', 'c.empty-node', 'a component with a pin without a net is written: %r' % s))
            elif nets is not None and ('' in toks[:len(nets)] or len([t for t in toks if '=' not in t]) < len(nets)):
                found.append(('c', 'c.empty-node', 'an instance line with fewer nodes than its %d pins: %r'
                              % (len(nets), s)))
        # File names: a folder macro left, a name joined to the root or to another folder.
        for q in re.findall(r'"([^"]*)"', s) + re.findall(r"(?:file|FILE)=([^\s\"']+)", s):
            if any(mac in q for mac in macros) and 'warning' not in (err + netlist).lower():
                found.append(('c', 'c.file-name', 'a folder macro left in a file name: %r' % s))
            elif '//' in q:
                found.append(('c', 'c.file-name', 'a file name joined to another folder: %r' % s))
            elif q.startswith('/') and q.lstrip('/') in tables.get('relative_files', []):
                found.append(('c', 'c.file-name', 'a relative file name joined to the root: %r' % s))
            elif any(a in q and not q.startswith(a) for a in tables.get('absolute_files', [])):
                found.append(('c', 'c.file-name', 'an absolute file name joined to another folder: %r' % s))
    # Values of a known kind: each source's stored values read as their field's kind.
    for line in sources_text.split('\n'):
        m = re.search(r'primitive=(\w+)', line)
        if not m:
            continue
        model = m.group(1).lower()
        for pm in re.finditer(r'(?:^|, )(\w+)=([^,]*)', line):
            param, text = pm.group(1).lower(), pm.group(2).strip()
            kind = fields.get((model, param))
            if not kind or not text:
                continue
            k = expression_kind(text)
            if k not in (None, '?', kind):
                found.append(('c', 'c.value-kind', "source %s: %s=%s is a %s in a %s field"
                              % (line.split(':')[0], param, text, k, kind)))
    return found


def check_step(rec, tables, prev=None):
    """The rules over one step's record: a list of Findings."""
    step = rec.get('step')
    out, err = rec.get('out', '') or '', rec.get('err', '') or ''
    found = []

    def f(rule, check, text):
        found.append(Finding(rule, check, step, text))

    # e: no crash, no hang, no assertion, no sanitizer report.
    texts = [out, err] + [(rec.get('refused_run') or {}).get('err', '')]
    rc = rec.get('rc')
    if rc == 'hang' or (rec.get('refused_run') or {}).get('rc') == 'hang':
        f('e', 'e.hang', 'the host did not end within the hang guard')
    elif isinstance(rc, int) and (rc < 0 or rc >= 128):
        f('e', 'e.crash', 'the host ended with status %s' % rc)
    for t in texts:
        if 'Assertion failed' in t:
            f('e', 'e.assertion', 'an assertion failed: %s' % first_line(t, 'Assertion failed'))
        for s in SANITIZER_WORDS[1:]:
            if s in t:
                f('e', 'e.sanitizer', 'a sanitizer report: %s' % first_line(t, s))
                break
    if any(x.rule == 'e' and x.check in ('e.hang', 'e.crash') for x in found):
        return found

    # d: the design reopened (the listings before this step were read from the file the
    # step before saved) is the design the step before left, and saves byte for byte.
    # (A finding of the round trip is the step's before it, whose save reopens otherwise.)
    if prev is not None and prev.get('after') is not None and rec.get('before') is not None:
        for l in LISTINGS:
            a, b = prev['after'].get(l, ''), rec['before'].get(l, '')
            if sorted(a.split('\n')) != sorted(b.split('\n')):
                found.append(Finding('d', 'd.listing', prev.get('step'), 'reopened, %s lists otherwise: %s'
                                     % (l, short_diff(a, b))))
                break
        if rec.get('file_before') and rec.get('file_prior') and rec['file_before'] != rec['file_prior']:
            found.append(Finding('d', 'd.bytes', prev.get('step'), 'saved again, the file differs: %s'
                                 % rec.get('diff', '')))
    if step is None:
        return found

    words = step_words(step)
    refused = words[:1] == ['refused']
    inner = words[1:] if refused else words
    name = inner[0] if inner else ''
    before, after = rec.get('before'), rec.get('after')
    # Where a listing's line failed rather than the step's, the step itself passed.
    # A netlist refused with its reason is no breach (a design may hold what no netlist can
    # say, such as a template field naming a pin that has no net); the other listings list.
    failed_listing = rec.get('failed_listing')
    if failed_listing is not None:
        if failed_listing.split()[0] == 'nport-netlist':
            return found
        if rec.get('fail_line', 0) > rec.get('line', 0):
            f('c', 'c.listing-refused', 'taken, and then `%s` fails: %s' % (failed_listing.split()[0], first_line(err, 'tarvic-host:')))
        else:
            f('d', 'd.reopen-refused', 'reopened, `%s` fails: %s' % (failed_listing.split()[0], first_line(err, 'tarvic-host:')))
        return found
    taken = rc == 0 if not refused else rc != 0  # the inner step was taken
    # (a warning is no error; an assertion or a sanitizer's report is rule e's)
    posted = [l for l in err.split('\n') if l.strip() and not l.startswith('tarvic-host: s.txt:')
              and 'warning' not in l.lower() and not any(x in l for x in SANITIZER_WORDS)]
    codes = [int(c) for c in re.findall(r'^\w[\w.]*: code (-?\d+)', out, re.M)]
    problems = [l.strip() for l in out.split('\n') if re.match(r'\s*problem: ', l)]
    dialogs = tables.get('dialog_steps', [])

    # a: the outcome.
    if rc == 0 and not refused:
        if posted:
            f('a', 'a.error-posted', 'exit 0 after an error was posted: %s' % posted[0])
        if [c for c in codes if c != 0]:
            f('a', 'a.member-code', 'exit 0 after the member answered code %s: %s'
              % ([c for c in codes if c != 0][0], first_line(out, ': code ')))
        if problems:
            f('a', 'a.dialog-problem', 'exit 0 after %s' % problems[0])
        # The steps that change what they name: as the host's step table marks them (a
        # transcript recorded before it did: all but the listings, the dialogs and automation).
        changing = tables.get('changing_steps')
        edits = name in changing if changing is not None else \
            name not in QUERY_STEPS and name not in dialogs and name != 'automation'
        if before is not None and after is not None and edits \
                and rec.get('file_before') and rec.get('file_before') == rec.get('file_after') \
                and before == after:
            f('a', 'a.changed-nothing', 'exit 0, and the design and its file are as they were')
        if after is not None:
            renamed = renamed_pair(name, inner)
            if renamed:
                old, new = renamed
                keys = set()
                for l in ITEM_LISTINGS:
                    keys |= set(items(after.get(l, '')).keys())
                if new not in keys and new.strip() == new and new:
                    f('a', 'a.changed-nothing', "exit 0, but no item is named '%s' after it" % new)
    if isinstance(rc, int) and rc != 0 and not refused:
        if not re.search(r'^tarvic-host: s\.txt:%d: (?!warning: ).' % rec.get('line', 0), err, re.M):
            f('a', 'a.no-message', 'failed without a message naming its line: %s' % err.strip()[:200])
        if rec.get('file_after') != rec.get('file_prior'):
            f('a', 'a.failed-saved', 'failed, and the project file changed')
    # A failed step leaves the design as it was.
    left = None
    if refused and rc == 0:
        left = after
    elif not refused and isinstance(rc, int) and rc != 0 and rec.get('refused_run'):
        rr = rec['refused_run']
        if rr.get('rc') == 0:
            left = rr.get('after')
    if left is not None and before is not None:
        for l in LISTINGS:
            if sorted(before.get(l, '').split('\n')) != sorted(left.get(l, '').split('\n')):
                f('a', 'a.failed-changed', 'failed, and %s lists otherwise: %s' % (l, short_diff(before.get(l, ''), left.get(l, ''))))
                break

    # b: only what was named changes; an untouched dialog changes nothing.
    if taken and not refused and before is not None and after is not None:
        if name in dialogs and name not in MAKING_DIALOG_STEPS and dialog_untouched(inner, tables):
            for l in LISTINGS:
                if sorted(before.get(l, '').split('\n')) != sorted(after.get(l, '').split('\n')):
                    f('b', 'b.untouched-dialog', 'a dialog left as it opened changed %s: %s'
                      % (l, short_diff(before.get(l, ''), after.get(l, ''))))
                    break
            else:
                if rec.get('file_before') and rec.get('file_after') and rec['file_before'] != rec['file_after']:
                    f('b', 'b.untouched-dialog', 'a dialog left as it opened changed the saved file')
        elif name not in tables.get('host_setup_steps', ()):
            # (A step that sets up the host may change what a listing resolves through it,
            # naming no item.)
            named = names_in(inner[1:])
            for l in ITEM_LISTINGS:
                ib, ia = items(before.get(l, '')), items(after.get(l, ''))
                for key in sorted(set(ib) | set(ia)):
                    if key not in ib:
                        continue  # a new item
                    if ib.get(key) == ia.get(key):
                        continue
                    seen = names_in([key, ib.get(key, ''), ia.get(key, '') or ''])
                    if key.split('#')[0].lower() in named or named & item_names(ib.get(key, ''), ia.get(key, '')):
                        continue
                    f('b', 'b.unnamed-changed', "%s: item '%s', which the step does not name, changed: %s"
                      % (l, key, short_diff(ib.get(key, ''), ia.get(key, '') or '(gone)')))

    # c: the netlist says what the design says.
    if after is not None:
        for rule, check, text in netlist_findings(after.get('nport-netlist', ''), after.get('sources', ''),
                                                  tables, err + out, step, rec.get('pins')):
            f(rule, check, text)
    return found


def item_names(*texts):
    """The names an item's text gives (its words, split at the usual separators)."""
    out = set()
    for t in texts:
        for part in re.split(r"[\s=,;:()\[\]'|]+", t or ''):
            if part:
                out.add(part.lower())
    return out


def renamed_pair(name, inner):
    """(old, new) of a step that renames an item, or None."""
    # (A port item's rename names the port in the netlist, which no listing keys: its item
    # keeps the component's name.)
    if name in ('rename', 'setup-rename', 'tree-rename', 'source-rename',
                'source-item-rename') and len(inner) >= 4:
        return inner[2], inner[3]
    return None


def first_line(text, what):
    for l in text.split('\n'):
        if what in l:
            return l.strip()[:200]
    return ''


def short_diff(a, b):
    la, lb = a.split('\n'), b.split('\n')
    gone = [l for l in la if l not in lb][:2]
    new = [l for l in lb if l not in la][:2]
    return ' '.join(['-' + l.strip()[:160] for l in gone] + ['+' + l.strip()[:160] for l in new])


def check_transcript(tr):
    """All findings of a transcript, in step order."""
    found, prev = [], None
    for rec in tr['steps']:
        found += check_step(rec, tr['tables'], prev)
        if rec.get('after') is not None:
            prev = rec
        elif rec.get('step') is not None and prev is not None and rec.get('before') is not None:
            # a failed step: the next run reopens the file the step before saved
            prev = dict(prev)
    return found


# ---------------------------------------------------------------------------------------
# The generator: a step at a time, from the host's lists and the design's items.

def quote(word):
    if word and re.fullmatch(r"[^\s'#]+", word):
        return word
    return "'" + word.replace("'", "''") + "'"


CONTROL_TEXTS = ['x\x0b' + INJECTED + ' a b 1', 'x\x0c' + INJECTED + ' a b 1', 'x\x1e' + INJECTED + ' a b 1',
                 'x\u2028' + INJECTED + ' a b 1', 'x\x85' + INJECTED + ' a b 1', 'x\r' + INJECTED + ' a b 1',
                 'x\x00y', 'x\x7f' + INJECTED]
ODD_NUMBERS = ['', 'nan', 'inf', '1e400', '0x10', '3,5', '-1', '0', 'x']
FREE_WORDS = ('tline', 'MSTRL', 'defaultinterfaceport')
MODULATIONS = ['GSM', 'QAM', 'WCDMA', 'AMSIN', 'FMWAVE', 'SQUARE', 'Nosuch']
FILTERS = ['Butterworth', 'Gaussian', 'Nosuch']


class Generator:
    def __init__(self, rng, tables, work):
        self.r = rng
        self.t = tables
        self.work = work
        self.fields = value_fields(tables)
        self.options = [(row[1], row[2].lower()) for row in tables.get('kinds', []) if row[0] == 'option' and len(row) >= 3]
        self.port_props = [(row[1], row[2].lower()) for row in tables.get('kinds', []) if row[0] == 'port' and len(row) >= 3]
        self.models = {}
        for row in tables.get('kinds', []):
            if row[0] == 'source' and len(row) >= 5:
                self.models.setdefault(row[4], set()).add(row[1])
        self.models = {k: sorted(v) for k, v in self.models.items()}
        self.counter = 0
        self.kind = None

    # The pools.
    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        seq = list(seq)
        return self.r.choice(seq) if seq else ''

    def free_name(self):
        self.counter += 1
        return 'Rn%d%s' % (self.counter, self.r.choice('abcxyz'))

    def value(self, kind=None):
        """A value for a field of the kind: its own, another kind's, an expression of either,
        a defined or an undefined name, or an odd number."""
        kinds = list(RIGHT)
        kind = kind if kind in RIGHT else None
        x = self.r.random()
        if kind and x < 0.45:
            return self.pick(RIGHT[kind])
        if x < 0.6:
            other = self.pick([k for k in kinds if k != kind])
            return self.pick(RIGHT[other])
        if x < 0.78:
            k = kind if kind and self.chance(0.4) else self.pick(kinds)
            v = self.pick(RIGHT[k])
            return self.pick(['(%s)' % v, '2*%s' % v, '%s+0' % v, '(%s)/2' % v])
        if x < 0.85:
            return self.pick(['w', 'nosuchvar', 'w*2'])
        if x < 0.97:
            return self.pick(ODD_NUMBERS)
        return self.pick(CONTROL_TEXTS)

    def integer(self):
        return self.pick(['1', '2', '3', '5', '7']) if self.chance(0.75) else self.pick(ODD_NUMBERS + ['3.5', '99'])

    def file(self):
        macros = self.t.get('macros', []) or ['$PERSONALLIB']
        return self.pick(['data/load.s2p', 'data/two.s2p', 'models/l.lib', 'models/a.cir', 'data/src.pwl',
                          'data/packed.txt', 'nosuch.s2p', 'data', 'a folder', os.path.join(self.work, 'data', 'load.s2p'),
                          '/nonexistent/x.lib', self.pick(macros) + '/models/l.lib', 'models/../models/l.lib', '',
                          self.pick(macros), 'l.lib'])

    def existing(self, kind=None):
        its = self.state
        if kind == 'port':
            pool = its['ports']
        elif kind == 'source':
            pool = its['sources']
        elif kind == 'setup':
            pool = its['setups']
        elif kind == 'component':
            pool = its['components'] + its['ports']
        elif kind == 'block':
            pool = its['blocks'] + its['setups']
        else:
            pool = its['blocks'] + its['setups'] + its['sources'] + its['ports'] + its['substrates']
        x = self.r.random()
        if pool and x < 0.8:
            return self.pick(pool)
        if pool and x < 0.88:
            return self.pick(pool).swapcase()
        return self.pick(['NoSuch', '', self.pick(CONTROL_TEXTS)])

    def new_name(self, kind=None):
        x = self.r.random()
        if x < 0.7:
            return self.free_name()
        if x < 0.8:
            return self.existing(kind)
        if x < 0.88:
            e = self.existing(kind)
            return e.swapcase() if e else 'X'
        return self.pick(['', '1bad', 'a b', 'x;y', self.pick(CONTROL_TEXTS)])

    def tones(self, kind='frequency'):
        n = self.r.randint(1, 3)
        return ','.join(self.value(kind) if self.chance(0.3) else self.pick(RIGHT[kind]) for _ in range(n))

    def ui_scripts(self, step):
        """0 to 3 actions on the controls of the dialogs the step plays, then OK, Finish or
        Cancel; a button that opens a further dialog gets a script of its own."""
        dialogs = self.t.get('step_dialogs', {}).get(step, [])
        controls = []
        for d in dialogs:
            controls += self.t.get('controls', {}).get(str(d), [])
        wizard = any(d in (3010, 3011) for d in dialogs) or 'wizard' in step or step.startswith('resonant')
        finish = 'click 12325' if wizard else 'click 1'
        if wizard:
            # A wizard tells only its own number: its pages' controls are drawn on too.
            for d in self.t.get('controls', {}).get('pages', []):
                controls += self.t['controls'].get(str(d), [])
        acts, more = [], []
        for _ in range(self.pick([0, 0, 1, 1, 2, 3])):
            if not controls:
                break
            cid, ckind, ctext = self.pick(controls)
            if ckind in ('Edit', 'ComboBox'):
                acts.append('text %d=%s' % (cid, self.value(self.kind)))
            elif ckind == 'DropList':
                entries = [e for e in ctext.split('\n') if e]
                acts.append('select %d=%s' % (cid, self.pick(entries) if entries and self.chance(0.8) else 'Nosuch'))
            elif ckind in ('CheckBox', 'RadioButton'):
                acts.append('check %d=%d' % (cid, self.r.randint(0, 1)))
            elif ckind in ('PushButton', 'DefPushButton'):
                if cid in (1, 2, 12325, 12324):
                    continue
                acts.append('click %d' % cid)
                sub = [] if self.chance(0.5) else ['text 2136=%d,%d=%s' % (self.r.randint(0, 1), self.r.randint(1, 2),
                                                                          self.pick(['4', '2GHz', 'x', '(5ns)']))]
                more.append('; '.join(sub + [self.pick(['click 1', 'click 1', 'click 2'])]))
            elif ckind == 'Custom':
                acts.append('text %d=%d,%d=%s' % (cid, self.r.randint(0, 1), self.r.randint(0, 3), self.value(self.kind)))
            elif ckind == 'PushButton':
                pass
        end = self.pick([finish, finish, finish, 'click 2'])
        # Untouched dialogs now and then: only the buttons that open a further dialog to look.
        if self.chance(0.25):
            looks = [c for c in controls if c[0] in self.t.get('look_buttons', [])]
            if looks:
                acts = ['click %d' % self.pick(looks)[0]]
                more = ['click 1']
                end = finish
        return [quote('; '.join(acts + [end]))] + [quote(m) for m in more]

    def words(self, step, spec):
        """The arguments of a step from its words as `help design` gives them."""
        # Alternatives of whole forms: "D PORT on [TEMPERATURE] | D PORT off".
        if '|' in spec:
            forms, cur = [], []
            for w in spec:
                if w == '|':
                    forms.append(cur)
                    cur = []
                else:
                    cur.append(w)
            forms.append(cur)
            spec = self.pick(forms)
        out = []
        self.kind = None
        model = None
        adding = re.match(r'(add-|place-|new-|dialog-add|import-|schematic-place|nport-component|substrate-add|'
                          r'material-add|port-add-source|port-tuner|sub-design|copy-instance)', step)
        i = 0
        while i < len(spec):
            raw = spec[i]
            i += 1
            optional = raw.startswith('[')
            w = raw.strip('[]')
            if optional and self.chance(0.4):
                # an optional word left out, with the rest of its bracket
                depth = raw.count('[') - raw.count(']')
                while depth > 0 and i < len(spec):
                    depth += spec[i].count('[') - spec[i].count(']')
                    i += 1
                continue
            rep = w.endswith('...')
            w = w.rstrip('.').strip("'")
            n = self.r.randint(0, 2) if rep else 1
            if w == 'UISCRIPT':  # one script for the dialog the step opens; its further dialogs' come with it
                n = 1 if self.chance(0.95) else 2
            for _ in range(n):
                out.extend(self.word(step, w, adding, out))
        return out

    def word(self, step, w, adding, so_far):
        st = self.state
        if w in ('D', 'PARENT', 'TO'):
            if self.chance(0.93):
                return [st['design']]
            return [self.pick(['NoSuch', st['design'].lower(), self.free_name()])]
        if '|' in w:
            alts = w.split('|')
            return [self.pick(alts) if self.chance(0.9) else self.pick(['x', alts[0].upper(), ''])]
        if w == 'UISCRIPT':
            return self.ui_scripts(step)
        if w in ('PORT',):
            return [self.existing('port')]
        if w == 'SOURCE':
            return [self.new_name() if step == 'port-source' else self.existing('source')]
        if w == 'SETUP':
            return [self.existing('setup')]
        if w in ('COMPONENT', 'ID', 'INSTANCE') and not adding:
            return [self.existing('component')]
        if w in ('NAME', 'OLD', 'BLOCK', 'ID', 'INSTANCE', 'COMPONENT'):
            if adding:
                return [self.new_name()]
            return [self.existing('block' if step in ('rename', 'remove', 'block-item-edit') else None)]
        if w in ('NEW', 'NEWNAME', 'BASENAME', 'OWNER', 'TITLE', 'TUNER'):
            return [self.new_name()]
        if w == 'MODEL':
            pool = self.models.get('port' if step == 'port-add-source' else 'component', []) or ['vdc']
            m = self.pick(pool) if self.chance(0.9) else 'nosuchmodel'
            self._model = m
            return [m]
        if w in ('DEFINITION', 'DEF'):
            return [self.pick(list(FREE_WORDS) + self.models.get('component', ['vdc']))]
        if w in ('PROPERTY',) or (w == 'NAME' and step == 'component-prop'):
            return [self.property_for(so_far)]
        if w in ('TEXT', 'VALUE', 'REAL', 'IMAG', 'TONE', 'START', 'STOP', 'STEP', 'TEMPERATURE', 'TRIMTOL',
                 'MODBW', 'PERCENT', 'NUMBER'):
            kind = self.kind
            if kind is None:
                kind = {'TONE': 'frequency', 'START': 'frequency', 'STOP': 'time' if 'transient' in step else 'frequency',
                        'STEP': 'time', 'TEMPERATURE': 'temperature', 'REAL': 'resistance', 'IMAG': 'resistance'}.get(w)
                if step.endswith('temperature') and w == 'VALUE':
                    kind = 'temperature'
            return [quote(self.value(kind))]
        if w in ('TONES', 'OSCTONES', 'DRIVENTONES'):
            return [quote(self.tones())]
        if w in ('MAXK', 'MAXKS', 'OSCMAXKS', 'DRIVENMAXKS', 'PORTS', 'LOCATION', 'KIND', 'N', 'GROUP', 'STEPS',
                 'MAXSIDEBANDS', 'RELHARMS', 'PNUM', 'REFINE', 'HARMONIC', 'METHOD', 'SSANALYSIS', 'ENVMETHOD'):
            if w.endswith('S') and w not in ('STEPS', 'PORTS', 'RELHARMS', 'MAXSIDEBANDS'):
                return [quote(','.join(self.integer() for _ in range(self.r.randint(1, 3))))]
            return [quote(self.integer())]
        if w in ('FILE', 'PATH', 'PACKEDFILE'):
            return [quote(self.file())]
        if w in ('PERSONAL', 'USER', 'SYSTEM'):
            return [quote(self.pick(['lib', os.path.join(self.work, 'lib'), 'nosuch', '']))]
        if w == 'OPTION=VALUE':
            if not self.options:
                return ['dc_maxiter=50']
            o, k = self.pick(self.options)
            return [quote('%s=%s' % (o, self.value(k)))]
        if w in ('VAR=DATA', 'VAR=VALUE'):
            return [quote(self.pick(['w=LIN 1mm 2mm 0.5mm', 'F=LIN 1GHz 3GHz 1GHz', 'w=2mm', 'x=1 2', 'F=%s' % self.value('frequency')]))]
        if w == 'ALTER=TEXT':
            return [quote(self.pick(['a1=.param w=2mm', 'typ=.temp 25']))]
        if w == 'ROW':
            return [quote(self.pick(['1e9 0.5 0', '2e9 0.6 10', 'FDEV=%s ' % self.value('frequency'), 'PN=%s ' % self.value()]))]
        if w in ('PIN=NET', 'PORT=NET'):
            k = len([x for x in so_far if '=' in x]) + 1
            return ['%s=%s' % (k if w == 'PIN=NET' else 'P%d' % k, self.pick(['n1', 'n2', '0', 'in', '']))]
        if w == 'NET':
            return [quote(self.pick(['vdd', '0', 'n1', 'out', '', 'in']))]
        if w == 'TEMPLATE':
            return [quote(self.pick(['R@ID %0 %1 50', 'R@ID %0 %1 %2 50', 'C@ID %0 0 1p']))]
        if w == 'TYPE':
            return [self.pick(MODULATIONS)]
        if w == 'FILTER':
            return [self.pick(FILTERS)]
        if w == 'PROGID':
            return ['BrevixKrelt.KreltScriptInterface']
        if w == 'STEP':
            return []
        if w == 'C':
            return [self.existing('component')]
        if w == 'PROPERTY=NUMBER':
            return [quote('permittivity=%s' % self.value())]
        if w in ('[MODULE.]MEMBER', 'MEMBER', 'ARG'):
            return []
        if re.fullmatch(r'[a-z0-9]+', w):
            return [w]  # a literal word of the form
        if w == 'F,D,':
            return [quote(self.pick(['1e9,1e-20', '%s,1' % self.value('frequency')]))]
        return [quote(self.value())]

    def property_for(self, so_far):
        """A property of the source or component the step names: one of a known kind mostly."""
        target = so_far[-1] if so_far else ''
        model = self.state['models'].get(target.lower())
        params = [(p, k) for (m, p), k in self.fields.items() if m == model] if model else []
        if target in self.state['ports']:
            params = self.port_props
        if params and self.chance(0.85):
            p, k = self.pick(params)
            self.kind = k
            return p
        self.kind = None
        return self.pick(['note', 'W', 'nosuchprop'])

    def automation(self):
        st = self.state
        d = st['design']
        src = self.pick(st['sources']) if st['sources'] else 'vdc1'
        model = st['models'].get(src.lower(), 'vdc')
        params = [(p, k) for (m, p), k in self.fields.items() if m == model] or [('v', 'voltage')]
        p, k = self.pick(params)
        comp = self.pick(st['components']) if st['components'] else 'V1'
        cm = st['models'].get(comp.lower())
        cparams = [(pp, kk) for (m, pp), kk in self.fields.items() if m == cm] or [('v', 'voltage')]
        cp, ck = self.pick(cparams)
        port = self.pick(st['ports']) if st['ports'] else 'Port1'
        pp, pk = self.pick(self.port_props) if self.port_props else ('rz', 'resistance')
        forms = [
            "EditSource %s [ @Edit [ @Properties [ @ChangedProps [ @%s Value= %s ] ] ] ]" % (src, p, quote(self.value(k))),
            "ChangeProperty [ @PropertyEdit [ @PropTab Components= [ %s ] [ @ChangedProps [ @%s Value= %s ] ] ] ]"
            % (comp, cp, quote(self.value(ck))),
            "EditPort %s [ @Edit [ @Properties [ @ChangedProps [ @%s Value= %s ] ] ] ]" % (port, pp, quote(self.value(pk))),
            "SimSetup.AddDCAnalysis [ @SimSetup Name= %s ]" % quote(self.new_name()),
            "DataBlock.AddTemperatureDataBlock [ @temperatureblock Name= %s ]" % quote(self.new_name()),
            "SimSetup.AddHB1Tone [ @SimSetup Name= %s HB1ToneData= [ %s %s '' '' ] ]"
            % (quote(self.new_name()), self.integer() or '5', quote(self.value('frequency'))),
            "NoSuchMember",
        ]
        return 'automation %s %s' % (d, self.pick(forms))

    def next_step(self, state):
        """A step: from the host's list, with arguments; now and then inside `refused`."""
        self.state = state
        steps = [s for s in self.t['steps'] if s not in SKIPPED_STEPS and s != 'refused']
        # Steps that change the design come more often than the listings.
        changing = [s for s in steps if s not in QUERY_STEPS]
        # The steps that set values, and the dialogs, come more often still.
        weighted = changing + [s for s in changing for _ in range(WEIGHTS.get(s, 0))]
        name = self.pick(weighted) if self.chance(0.92) else self.pick(steps)
        if name == 'automation':
            text = self.automation()
        else:
            text = ' '.join([name] + self.words(name, self.t['steps'][name]))
        if self.chance(0.12):
            text = 'refused ' + text
        return text


def design_state(rec, design):
    """The items of the design after a step: the generator draws names from them."""
    st = {'design': design, 'ports': [], 'sources': [], 'setups': [], 'blocks': [], 'substrates': [],
          'components': [], 'models': {}}
    got = (rec or {}).get('after') or (rec or {}).get('before')
    if not got:
        return st
    st['ports'] = [k for k in items(got.get('ports', '')) if '#' not in k]
    st['sources'] = [k for k in items(got.get('sources', '')) if '#' not in k]
    st['setups'] = [k for k in items(got.get('setup-list', '')) if '#' not in k and ' ' not in k]
    st['blocks'] = [k for k in items(got.get('list', '')) if '#' not in k and ' ' not in k]
    st['substrates'] = [k for k in items(got.get('substrates', '')) if '#' not in k and ' ' not in k]
    for line in got.get('sources', '').split('\n'):
        m = re.match(r'([^:]+):.*?(?:component (\S+) \((\w+)\))?.*?primitive=(\w+)', line)
        if m:
            st['models'][m.group(1).lower()] = m.group(4).lower()
            if m.group(2):
                st['models'][m.group(2).lower()] = m.group(4).lower()
    for line in got.get('nport-netlist', '').split('\n'):
        m = re.match(r'^\w+:(\S+)', line)
        if m:
            st['components'].append(m.group(1))
    return st


def saved_pins(path, design):
    """{component: [net of each pin]} of the design's circuit in a saved project."""
    pins, comp, mine, want_name = {}, None, False, False
    try:
        text = open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return pins
    for line in text.split('\n'):
        if re.match(r"\s*\{ 'Design'", line):
            if pins:
                break  # the first design of that name
            want_name, mine = True, False
            continue
        m = re.match(r"\s*Name='((?:[^'\\]|\\.)*)'", line)
        if m and want_name:
            mine, want_name = m.group(1) == design, False
            continue
        if not mine:
            continue
        m = re.match(r"\s*ID='((?:[^'\\]|\\.)*)'", line)
        if m:
            comp = m.group(1)
            pins.setdefault(comp, [])
            continue
        m = re.match(r"\s*Pin\('[^']*', Net='((?:[^'\\]|\\.)*)'", line)
        if m and comp is not None:
            pins[comp].append(m.group(1))
        if re.match(r"\s*} 'Component'", line):
            comp = None
    return pins


# ---------------------------------------------------------------------------------------
# Discovery: the tables a round builds its scripts from, as the host lists them.

def discover(host, work):
    tables = {}
    rc, out, err = run_host(host, ['help', 'design'], work)
    tables['steps'] = read_steps(out)
    tables['changing_steps'] = read_changing_steps(out)
    tables['host_setup_steps'] = read_host_setup_steps(out)
    if not tables['steps']:
        raise RuntimeError('the host lists no design steps: %s' % err)
    tables['dialog_steps'] = sorted(s for s, w in tables['steps'].items() if any('UISCRIPT' in x for x in w))
    open(os.path.join(work, 'k.txt'), 'w').write('value-kinds %s\nlibrary-folders lib lib lib\n' % DESIGN)
    shutil.copy(os.path.join(work, 'fixture.tvproj'), os.path.join(work, 'k.tvproj'))
    rc, out, err = run_host(host, ['design', 'k.tvproj', 'k.txt'], work)
    tables['kinds'] = read_kinds(out)
    tables['macros'] = sorted(set(re.findall(r'^folder macro (\$\w+)', out, re.M)))
    controls = read_controls()
    tables['controls'] = {str(k): v for k, v in controls.items()}
    # The buttons that open a further dialog to look at (labelled "Edit"): not an edit.
    tables['look_buttons'] = sorted({c[0] for k, v in controls.items() if k != 'pages' for c in v
                                     if c[1] == 'PushButton' and c[2].startswith('Edit')})
    tables['relative_files'] = ['data/load.s2p', 'data/two.s2p', 'models/l.lib', 'models/a.cir', 'data/src.pwl',
                                'data/packed.txt', 'nosuch.s2p', 'models/../models/l.lib', 'l.lib']
    tables['absolute_files'] = [os.path.join(work, 'data', 'load.s2p'), '/nonexistent/x.lib']
    tables['step_dialogs'] = {}
    return tables


def learn_dialogs(tables, step, out):
    """The dialogs a step played, from its output ("dialog N OK"): their controls are drawn
    on from then on."""
    words = step_words(step)
    if words[:1] == ['refused']:
        words = words[1:]
    if not words:
        return
    got = [int(n) for n in re.findall(r'^\s*dialog (\d+) (?:OK|Cancel|Finish)', out, re.M)]
    if got:
        have = tables['step_dialogs'].setdefault(words[0], [])
        for n in got:
            if n not in have and str(n) in tables['controls']:
                have.append(n)


# ---------------------------------------------------------------------------------------
# A script: run (built as it goes, or given), checked, cut down.

def is_known(finding, known):
    return bool(known) and (finding.signature() in known or '%s *' % finding.check in known)


def run_script(runner, tables, steps=None, seed=None, count=10, stop_at_first=True, known=None):
    """Runs a script on a fresh copy of the fixture; answers (transcript, findings).
    With `steps` None, `count` steps are built from `seed`. The script stops at its first
    finding that is not known open (a known one is kept, and the script goes on)."""
    rng = random.Random(seed)
    gen = Generator(rng, tables, runner.work)
    runner.start(tables.get('host_setup_steps', ()))
    tr = {'seed': seed, 'fixture': FIXTURE, 'tables': tables, 'steps': []}
    design = DESIGN
    prev = None
    last_ok = None
    state_rec = None
    findings = []
    # A replay plays the steps it was given, each run and checked as a drawn one is.
    given = iter(steps) if steps is not None else None
    n = 0
    while True:
        if given is not None:
            step = next(given, None)
            if step is None:
                break
        else:
            if n >= count:
                break
            st = design_state(state_rec, design)
            if state_rec is None:
                # the first step: the fixture's items, read by a step that changes nothing
                rec0 = runner.step(design, 'check-name %s %s' % (design, MARK_NAME))
                st = design_state({'before': rec0.get('before')}, design)
            step = gen.next_step(st)
        n += 1
        rec = runner.step(design, step)
        if rec.get('after') is not None:
            rec['pins'] = saved_pins(os.path.join(runner.work, 'p.tvproj'), rec.get('after_design', design))
        learn_dialogs(tables, step, rec.get('out', ''))
        tr['steps'].append(rec)
        f = check_step(rec, tables, last_ok)
        findings += f
        if rec.get('after') is not None:
            last_ok = rec
            state_rec = rec
            design = rec.get('after_design', design)
        elif state_rec is None:
            state_rec = {'before': rec.get('before')}
        if stop_at_first and any(not is_known(x, known) for x in f):
            break
    if not (stop_at_first and any(not is_known(x, known) for x in findings)):
        rec = runner.close(design)
        tr['steps'].append(rec)
        findings += check_step(rec, tables, last_ok)
    return tr, findings


def kept(tr):
    """A transcript as it is kept: the tables the checker reads, not those the generator does."""
    t = dict(tr)
    t['tables'] = {k: v for k, v in tr['tables'].items() if k not in ('controls', 'steps', 'step_dialogs')}
    # Of the fields of a known kind, those of the models the design's sources have.
    models = set()
    for rec in tr['steps']:
        for got in (rec.get('before'), rec.get('after')):
            models |= set(m.lower() for m in re.findall(r'primitive=(\w+)', (got or {}).get('sources', '')))
    t['tables']['kinds'] = [r for r in tr['tables'].get('kinds', []) if r[0] == 'source' and r[1].lower() in models]
    return t


def same_fault(a, b):
    return a.check == b.check


def shrink(runner, tables, steps, finding):
    """The fewest steps that still break the finding's check: steps are left out one at a
    time (the failing step kept last), as long as the check still fails."""
    steps = list(steps)
    # The script up to the failing step.
    if finding.step in steps:
        steps = steps[:len(steps) - steps[::-1].index(finding.step)]

    def fails(s):
        _, f = run_script(runner, tables, steps=s, stop_at_first=False)
        return any(same_fault(x, finding) for x in f)

    changed = True
    while changed and len(steps) > 1:
        changed = False
        i = len(steps) - 2 if finding.step is not None else len(steps) - 1
        while i >= 0:
            trial = steps[:i] + steps[i + 1:]
            if trial and fails(trial):
                steps = trial
                changed = True
            i -= 1
    return steps


# ---------------------------------------------------------------------------------------
# Known-open findings: "CHECK STEP" signatures, one a line ("CHECK *" for every step), '#'
# comments.

def read_known(path):
    known = set()
    if not path:
        return known
    for line in open(path, encoding='utf-8'):
        line = line.split('#', 1)[0].strip()
        if line:
            known.add(' '.join(line.split()[:2]))
    return known


def printable(step):
    return step.encode('unicode_escape').decode('ascii') if any(ord(c) < 32 or 0x7f <= ord(c) < 0xa0 or c in '\u2028\u2029' for c in step) else step


def one_round(args, seed_list, worker=0):
    """Runs the scripts of the seeds; answers [(seed, finding, shortest steps)] and counts."""
    work = tempfile.mkdtemp(prefix='script-rules-')
    results, figures = [], {'scripts': 0, 'steps': 0, 'calls': 0}
    known = read_known(args.known)
    try:
        runner = Runner(args.host, work)
        runner.prepare(None)
        tables = discover(runner.host, work)
        for seed in seed_list:
            tr, findings = run_script(runner, tables, seed=seed, count=args.steps, known=known)
            figures['scripts'] += 1
            figures['steps'] += len([r for r in tr['steps'] if r.get('step')])
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                json.dump(kept(tr), open(os.path.join(args.keep, 'seed-%d.json' % seed), 'w'), indent=1)
            steps = [r['step'] for r in tr['steps'] if r.get('step')]
            # Each signature once a script: an open one cut down, a known one up to its step.
            # (A fault a step left in the design is told again after each later step: its
            # first telling stands for it.)
            signatures, texts = set(), set()
            for x in findings:
                if x.signature() in signatures or (x.check, x.text) in texts:
                    continue
                signatures.add(x.signature())
                texts.add((x.check, x.text))
                if is_known(x, known):
                    upto = steps[:steps.index(x.step) + 1] if x.step in steps else steps
                    results.append((seed, x, upto))
                else:
                    results.append((seed, x, shrink(runner, tables, steps, x) if not args.no_shrink else steps))
        figures['calls'] = runner.calls
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return results, figures


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--host')
    ap.add_argument('--seed', type=int, default=None, help='the first seed (fresh when not given)')
    ap.add_argument('--scripts', type=int, default=5)
    ap.add_argument('--steps', type=int, default=12, help='steps of each script')
    ap.add_argument('--jobs', type=int, default=1)
    ap.add_argument('--known', help='a file of known-open signatures: their findings do not fail the round')
    ap.add_argument('--keep', help='a folder for the transcripts of the scripts')
    ap.add_argument('--no-shrink', action='store_true')
    ap.add_argument('--minutes', type=float, default=0, help='run rounds with fresh seeds for this long')
    ap.add_argument('--check', nargs='*', help='transcripts to check (no host run)')
    ap.add_argument('--replay', nargs='+', help='scripts of steps, one a line, each to run and check')
    args = ap.parse_args()

    if args.check is not None:
        bad = 0
        for path in args.check:
            tr = json.load(open(path, encoding='utf-8'))
            found = check_transcript(tr)
            print('%s: %d finding(s)' % (path, len(found)))
            for x in found:
                print('  %r' % x)
            bad += 1 if found else 0
        return 1 if bad else 0
    if not args.host:
        ap.error('--host is needed')
    if args.replay:
        work = tempfile.mkdtemp(prefix='script-rules-')
        try:
            runner = Runner(args.host, work)
            runner.prepare(None)
            tables = discover(runner.host, work)
            bad = 0
            for path in args.replay:
                steps = [l.rstrip('\n') for l in open(path, encoding='utf-8') if l.strip() and not l.startswith('#')]
                tr, found = run_script(runner, tables, steps=steps, stop_at_first=False)
                if args.keep and len(args.replay) == 1:
                    json.dump(kept(tr), open(args.keep, 'w'), indent=1)
                if len(args.replay) > 1:
                    print('%s: %d finding(s)' % (path, len(found)))
                for x in found:
                    print('%r' % x)
                bad += 1 if found else 0
            return 1 if bad else 0
        finally:
            shutil.rmtree(work, ignore_errors=True)

    known = read_known(args.known)
    start = time.time()
    total = {'scripts': 0, 'steps': 0, 'calls': 0}
    seen, failed = {}, False
    first_seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 30)
    rounds = 0
    while True:
        base = first_seed + rounds * args.scripts
        seeds = list(range(base, base + args.scripts))
        if args.jobs > 1:
            import multiprocessing
            chunks = [seeds[i::args.jobs] for i in range(args.jobs)]
            with multiprocessing.Pool(args.jobs) as pool:
                parts = pool.starmap(one_round, [(args, c, i) for i, c in enumerate(chunks) if c])
        else:
            parts = [one_round(args, seeds)]
        for results, fig in parts:
            for k in total:
                total[k] += fig[k]
            for seed, f, short in results:
                sig = f.signature()
                is_known = sig in known or '%s *' % f.check in known
                tag = 'known-open' if is_known else 'FINDING'
                if not is_known:
                    failed = True
                if sig in seen and len(seen[sig][2]) <= len(short):
                    continue
                seen[sig] = (seed, f, short, tag)
        rounds += 1
        if not args.minutes or time.time() - start > args.minutes * 60:
            break
    for sig, (seed, f, short, tag) in sorted(seen.items()):
        print('%s [%s] rule %s, seed %d: %s' % (tag, sig, f.rule, seed, f.text))
        print('  after the fixture, the %d step(s):' % len(short))
        for s in short:
            print('    ' + printable(s))
    print('%d script(s), %d step(s), %d host run(s), seeds %d..%d, %.0f s; %d signature(s) found, %d not known'
          % (total['scripts'], total['steps'], total['calls'], first_seed, first_seed + rounds * args.scripts - 1,
             time.time() - start, len(seen), len([1 for v in seen.values() if v[3] == 'FINDING'])))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
