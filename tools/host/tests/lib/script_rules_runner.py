"""The runner of random design scripts: host runs, and the transcript records they leave.

Each step is its own host run on the project the step before saved:

    listings; save BEFORE; STEP; listings; save

so the run tells the design before the step, the file before, what the step said, the
design after and the file after. The checker reads only what is recorded here."""
import hashlib
import os
import re
import shutil
import subprocess

from script_rules_common import *  # noqa: F401,F403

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


def read_as_forms(steps, fields):
    """A step whose words are another's ("D NAME NEWNAME ... (as add-X)"): its own words up to
    the "...", then the other step's words after that step's D NAME; the fields they set are
    the other step's, its own words' beside them. Both tables are changed in place."""
    for name, spec in list(steps.items()):
        if '(as' not in spec or spec.index('(as') + 1 >= len(spec):
            continue
        at = spec.index('(as')
        other = spec[at + 1].rstrip(')')
        base = steps.get(other)
        if not base or base[:2] != ['D', 'NAME'] or '(as' in base:
            continue
        steps[name] = [w for w in spec[:at] if w != '...'] + base[2:]
        if other in fields:
            fields[name] = dict(fields[other], **fields.get(name, {}))


def read_step_groups(help_text):
    """Each step's group in `help design` (what it acts on): {step: group}."""
    groups, group, on = {}, None, False
    for line in help_text.split('\n'):
        if line.startswith('steps '):
            on = True
            continue
        if not on:
            continue
        m = re.match(r'^([A-Z][^:]*):$', line)
        if m:
            group = m.group(1)
        elif re.match(r'^  [a-z]', line) and group:
            groups[line.split()[0]] = group
    return groups


def step_help_lines(help_text):
    """The lines `help design` gives under its "steps" heading, each with the step it stands
    under: (step, None) for the step's own line, (step, line) for each line indented below it."""
    name, on = None, False
    for line in help_text.split('\n'):
        if line.startswith('steps '):
            on = True
        elif on and re.match(r'^  [a-z]', line):
            name = line.split()[0]
            yield name, None
        elif on and name and line.startswith('      '):
            yield name, line


def read_step_marks(help_text):
    """Each step's mark in `help design` ('asks', 'may keep', 'sets up the host'; '' for a
    step that changes what it names), on the first line below the step: {step: mark}."""
    marks, first = {}, set()
    for name, line in step_help_lines(help_text):
        if line is None:
            marks[name] = ''
        elif name not in first:
            first.add(name)
            m = re.search(r' \[(asks|may keep|sets up the host)\]$', line)
            if m:
                marks[name] = m.group(1)
    return marks


def read_step_fields(help_text):
    """The field each word of a step sets, as `help design` tells it on the step's "sets:" line:
    {step: {word: field}} (a field "<WORD>" is the one word WORD names, "@name" the item's name)."""
    fields = {}
    for name, line in step_help_lines(help_text):
        if line is not None and line.startswith('      sets: '):
            fields[name] = dict(p.rsplit('=', 1) for p in line[len('      sets: '):].split() if '=' in p)
    return fields


def read_changing_steps(help_text):
    """The steps that change what they name, as `help design` marks them: those whose line of
    help bears no mark. None where the help marks no step."""
    marks = read_step_marks(help_text)
    return sorted(s for s, m in marks.items() if not m) if any(marks.values()) else None


def read_asking_steps(help_text):
    """The steps that only list, ask, save or run, as `help design` marks them ([asks])."""
    return sorted(s for s, m in read_step_marks(help_text).items() if m == 'asks')


def read_host_setup_steps(help_text):
    """The steps that set up the host, as `help design` marks them."""
    return sorted(s for s, m in read_step_marks(help_text).items() if m == 'sets up the host')


def with_numbers(text, path):
    """A source's text with its dialogs' numbers written out: IDOK, IDCANCEL and each
    Class::kName its class (in the source or its header) declares as a number."""
    numbers = {'IDOK': '1', 'IDCANCEL': '2'}
    for src in (path, os.path.splitext(path)[0] + '.h'):
        try:
            body = open(src, encoding='utf-8', errors='replace').read()
        except OSError:
            continue
        cls = None
        for line in body.split('\n'):
            m = re.match(r'\s*class\s+(\w+)', line)
            if m:
                cls = m.group(1)
            for k, n in re.findall(r'\b(k\w+)\s*=\s*(\d+)\b', line):
                if cls:
                    numbers['%s::%s' % (cls, k)] = n
    return re.sub(r'\b(?:\w+::k\w+|IDOK|IDCANCEL)\b', lambda m: numbers.get(m.group(0), m.group(0)), text)


def read_controls():
    """Each dialog's controls from the resource templates: {dialog: [(id, kind, text)]}."""
    files = [os.path.join(SOURCE, 'resources', f) for f in
             ('FactoryResources.cpp', 'SubstrateTemplates.h', 'SourceDescTemplates.h')]
    # The host's own dialogs (the N-port data dialog, the material selection), whose controls
    # are named by their class's numbers.
    host = os.path.join(SOURCE, 'platform', 'host')
    for root, dirs, names in os.walk(host):
        dirs[:] = [d for d in dirs if d != 'tests']
        for n in sorted(names):
            if n.endswith('.cpp') and 'ControlResource k' in open(os.path.join(root, n), errors='replace').read():
                files.append(os.path.join(root, n))
    groups, dialogs, pages = {}, {}, set()
    for f in files:
        try:
            text = open(f, encoding='utf-8', errors='replace').read()
        except OSError:
            continue
        text = with_numbers(text, f)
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
        # The dialogs: a template's number, title and controls, over as many lines as it takes.
        for d in re.finditer(r'\{(\d+),\s*L"([^"]*)",\s*(?:\w+::)?(k\w+),', text):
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


def read_field_rules(text):
    """The value-kinds table's field lines: {'ITEM FIELD': {'kind': K, 'range': R, 'empty': E,
    'names': yes|no|constant}} (names=constant: expressions of numbers, no name)."""
    rules = {}
    for line in text.split('\n'):
        w = line.split()
        if len(w) >= 4 and w[0] == 'field':
            rule = dict(x.split('=', 1) for x in w[4:] if '=' in x)
            rule['kind'] = w[3]
            rules['%s %s' % (w[1], w[2])] = rule
    return rules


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
        write_jobs(os.path.join(w, 'jobs'))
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
        # The commands' new files, and links to the project's files and to those it names.
        shutil.rmtree(os.path.join(self.work, 'out'), ignore_errors=True)
        os.makedirs(os.path.join(self.work, 'out'))
        for link, to in LINKS.items():
            os.symlink(to, os.path.join(self.work, 'out', link))
        for f in ('p.tvproj.lock', 'in.txt', 'each.txt'):
            try:
                os.remove(os.path.join(self.work, f))
            except OSError:
                pass

    def step(self, design, step):
        """Runs one step on p.tvproj; answers its record."""
        w = self.work
        before = listing_steps(design, 0)
        sw = step_words(step)
        after_design = sw[2] if sw[:1] == ['rename-design'] and len(sw) >= 3 and sw[1].lower() == design.lower() \
            else design
        after = listing_steps(after_design, 100)
        # Saved right before and right after the step, and again after the listings: what a
        # step that only lists or asks, and what the listings, left of the saved design.
        script = self.setup + before + ['save before.tvproj', step, 'save step.tvproj'] + after + ['save']
        open(os.path.join(w, 's.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
        shutil.copy(os.path.join(w, 'p.tvproj'), os.path.join(w, 'prior.tvproj'))
        for f in ('before.tvproj', 'step.tvproj'):
            try:
                os.remove(os.path.join(w, f))
            except OSError:
                pass
        # The files the design names, which no step writes over.
        named = {real: (x, sha(real)) for real, x in self.design_named().items()}
        self.calls += 1
        rc, out, err = run_host(self.host, ['design', 'p.tvproj', 's.txt'], w)
        rec = {'step': step, 'design': design, 'after_design': after_design, 'rc': rc,
               'line': len(self.setup) + len(before) + 2}
        rec['named_changed'] = sorted(x for real, (x, digest) in named.items() if sha(real) != digest)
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
            rec['out'] = '\n'.join(l for l in rec['out'].split('\n')
                                   if not l.startswith(('project saved: before.tvproj', 'project saved: step.tvproj')))
        else:
            rec['out'] = out
        rec['err'] = err
        rec['file_before'] = sha(os.path.join(w, 'before.tvproj'))
        rec['file_prior'] = sha(os.path.join(w, 'prior.tvproj'))
        rec['file_after'] = sha(os.path.join(w, 'p.tvproj'))
        rec['file_step'] = sha(os.path.join(w, 'step.tvproj'))
        if rc == 0 and rec['file_step'] and rec['file_before'] and rec['file_step'] != rec['file_before']:
            rec['step_change'] = file_diff(os.path.join(w, 'before.tvproj'), os.path.join(w, 'step.tvproj'), 60)
        if rc == 0 and rec['file_step'] and rec['file_after'] and rec['file_step'] != rec['file_after']:
            # The listings after the step changed what a save stores: the first that did.
            rec['listing_change'] = file_diff(os.path.join(w, 'step.tvproj'), os.path.join(w, 'p.tvproj'), 60)
            rec['changed_by_listing'] = self.changing_listing(after_design)
        rec['diff'] = ''
        if rec['file_before'] and rec['file_before'] != rec['file_prior']:
            rec['diff'] = file_diff(os.path.join(w, 'prior.tvproj'), os.path.join(w, 'before.tvproj'))
        # What the step changed in the saved file (its lines only): where a value given reads back.
        if rc == 0 and rec['file_before'] and rec['file_after'] != rec['file_before']:
            rec['file_change'] = file_diff(os.path.join(w, 'before.tvproj'), os.path.join(w, 'p.tvproj'), 60)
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

    def changing_listing(self, design):
        """The first listing whose run changes what a save after it stores, played on the file
        saved right after the step (each listing followed by a save); None when none does."""
        w = self.work
        shutil.copy(os.path.join(w, 'step.tvproj'), os.path.join(w, 'l.tvproj'))
        script = list(self.setup) + ['save l0.tvproj']
        for n, l in enumerate(LISTINGS):
            script += ['%s %s' % (l, quote(design)), 'save l%d.tvproj' % (n + 1)]
        open(os.path.join(w, 'l.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
        self.calls += 1
        run_host(self.host, ['design', 'l.tvproj', 'l.txt'], w)
        found = None
        for n, l in enumerate(LISTINGS):
            a, b = sha(os.path.join(w, 'l%d.tvproj' % n)), sha(os.path.join(w, 'l%d.tvproj' % (n + 1)))
            if a and b and a != b and found is None:
                found = l
        for n in range(len(LISTINGS) + 1):
            try:
                os.remove(os.path.join(w, 'l%d.tvproj' % n))
            except OSError:
                pass
        return found

    def design_named(self):
        """The files of the folder the project's designs name (as its text names them), by their
        real paths."""
        w = self.work
        try:
            with open(os.path.join(w, 'p.tvproj'), errors='replace') as f:
                text = f.read()
        except OSError:
            text = ''
        named = {}
        for x in DESIGN_FILES:
            there = os.path.join(w, x)
            if os.path.isfile(there) and any("'%s'" % n in text for n in (x, '$projectdir/' + x, there)):
                named[os.path.realpath(there)] = x
        return named

    def files(self):
        """{path: sha} of the files of the folder a script runs in (a link as the file it leads
        to), but the runner's own."""
        got = {}
        for root, dirs, names in os.walk(self.work):
            for n in names:
                p = os.path.join(root, n)
                rel = os.path.relpath(p, self.work)
                if rel in RUNNER_FILES or rel.startswith(('fixture.', 'one.')):
                    continue
                got[rel] = sha(p) if not os.path.islink(p) else 'link:' + os.readlink(p)
        return got

    def command(self, step, design):
        """g: a command outside `design` (the step's words after its mark), on the project the
        steps before saved; its record tells the files it changed, those it read, the project's
        files and the outputs it was given. `<<` makes the rest of the words a file the command
        reads (in.txt), each.txt for `netlist --each`; a last word `>FILE` takes its output.
        Two commands joined by a word `&` run at once on the project: the record is the first's,
        the second's under 'with'; a file the two changed is told on the first's, unless one of
        them was asked to change it."""
        from script_rules_checks import command_allowed
        w = self.work
        words = step_words(step[len(COMMAND_MARK):])
        parts = [words[:words.index('&')], words[words.index('&') + 1:]] if '&' in words else [words]
        runs = [self.command_words(p) for p in parts]
        outputs = [x for r in runs for x in r['outputs']]
        # What they read: the files they name, but those they were given to write (a project's
        # file among them stays the project's).
        for r in runs:
            r['reads'] = [x for i, x in enumerate(r['args']) if x and os.path.isfile(os.path.join(w, x)) and
                          not (x in r['outputs'] and i > 1)]
            # The files it was given to write (which it does not read itself).
            r['writes'] = {os.path.realpath(os.path.join(w, x)) for x in r['outputs'] if x not in r['reads']}
        reads = [x for r in runs for x in r['reads']]
        protected = {}
        for x in reads:
            protected[os.path.realpath(os.path.join(w, x))] = 'read by it: %s' % x
        for root, dirs, names in os.walk(os.path.join(w, 'p.results')):
            for n in names:
                protected[os.path.realpath(os.path.join(root, n))] = "the project's: %s" % os.path.relpath(
                    os.path.join(root, n), w)
        protected[os.path.realpath(os.path.join(w, 'p.tvproj'))] = "the project's: p.tvproj"
        # The files its designs name are the project's too.
        for real, x in self.design_named().items():
            protected.setdefault(real, "the project's: %s, which its design names" % x)
        if os.path.exists(os.path.join(w, 'p.tvproj.lock')):
            protected[os.path.realpath(os.path.join(w, 'p.tvproj.lock'))] = "the project's: p.tvproj.lock"
        before = self.files()
        snap = {}
        for real in protected:
            try:
                snap[real] = open(real, 'rb').read()
            except OSError:
                pass
        self.calls += len(runs)
        procs = []
        try:
            for r in runs:
                try:
                    r['file'] = open(r['stdout_to'] if os.path.isabs(r['stdout_to']) else os.path.join(w, r['stdout_to']),
                                     'wb') if r['stdout_to'] else None
                except OSError:
                    r['file'] = None
                procs.append(subprocess.Popen([self.host] + r['args'], cwd=w, stdin=subprocess.DEVNULL,
                                              stdout=r['file'] if r['file'] else subprocess.PIPE, stderr=subprocess.PIPE))
            for r, p in zip(runs, procs):
                try:
                    out, err = p.communicate(timeout=HANG_SECONDS)
                    r['rc'], r['out'], r['err'] = p.returncode, (out or b'').decode('utf-8', 'replace'), \
                        err.decode('utf-8', 'replace')
                except subprocess.TimeoutExpired:
                    p.kill()
                    out, err = p.communicate()
                    r['rc'], r['out'], r['err'] = 'hang', '', (err or b'').decode('utf-8', 'replace')
        finally:
            for r in runs:
                if r.get('file'):
                    r['file'].close()
        after = self.files()
        changed = []
        for rel in sorted(set(before) | set(after)):
            if before.get(rel) != after.get(rel) and rel in before:
                real = os.path.realpath(os.path.join(w, rel))
                changed.append({'path': rel, 'gone': rel not in after,
                                'protected': protected.get(real) or protected.get(os.path.join(w, rel))})
        recs = []
        for r in runs:
            args = r['args']
            # (an output the other command names too is neither's to tell)
            others = [x for q in runs if q is not r for x in q['outputs']]
            # What only an analysis or a save onto the project itself may change.
            allowed = args[:1] == ['analyze'] or (args[:1] == ['save'] and len(args) >= 3 and
                                                  os.path.realpath(os.path.join(w, args[1])) ==
                                                  os.path.realpath(os.path.join(w, args[2])))
            rec = {'kind': 'command', 'step': step, 'design': design, 'args': args, 'stdout_to': r['stdout_to'],
                   'rc': r['rc'], 'out': r['out'][:3000], 'err': r['err'][-3000:], 'changed': [],
                   'outputs': r['outputs'], 'allowed': allowed}
            rec['outputs_after'] = {o: os.path.exists(os.path.join(w, o)) for o in r['outputs']
                                    if o != '/dev/full' and o not in r['extra_outputs'] and o not in others}
            rec['save_onto_itself'] = bool(allowed and args[:1] == ['save'])
            recs.append(rec)
        # The files changed, told on the first command's record; of two at once, a change the
        # second was asked to make is none of the first's.
        for c in changed:
            if len(recs) > 1 and c.get('protected') and command_allowed(recs[1], c):
                c = dict(c, protected=None, by=' '.join(recs[1]['args'][:1]))
            # A file one of them reads and the other was given to write: the writer was asked
            # to change it (what the reader then read is the user's doing, not the host's).
            real = os.path.realpath(os.path.join(w, c['path']))
            writers = [r for r in runs if real in r['writes']]
            if len(runs) > 1 and (c.get('protected') or '').startswith('read by it') and writers and \
                    not any(c['path'] in r['reads'] for r in writers):
                c = dict(c, protected=None, by=' '.join(writers[0]['args'][:1]))
            recs[0]['changed'].append(c)
        allowed = any(rec['allowed'] for rec in recs)
        for rec in recs:
            rec['project_changed'] = bool(rec.pop('allowed') and any(c['protected'] for c in changed))
        # What only an analysis or a save onto the project itself may change: put back after any
        # other command, so the next step starts from the project the steps before left.
        if not allowed:
            for real, data in snap.items():
                try:
                    if open(real, 'rb').read() != data:
                        open(real, 'wb').write(data)
                except OSError:
                    open(real, 'wb').write(data)
        if len(recs) > 1:
            recs[0]['with'] = recs[1]
            recs[0]['project_changed'] = recs[0]['project_changed'] or recs[1]['project_changed']
        return recs[0]

    def command_words(self, words):
        """One command's words as it runs: its `<<` file written, its `>FILE` taken off; its
        outputs."""
        w = self.work
        words = list(words)
        stdout_to, extra_outputs = None, []
        if words and words[-1].startswith('>'):
            stdout_to = words.pop()[1:]
        if '<<' in words:
            i = words.index('<<')
            name = 'each.txt' if words[:2] == ['netlist', '--each'] else 'in.txt'
            open(os.path.join(w, name), 'w', encoding='utf-8', errors='surrogateescape').write(' '.join(
                quote(x) for x in words[i + 1:]) + '\n' if name == 'in.txt' else ' '.join(words[i + 1:]) + '\n')
            listed, words = words[i + 1:], words[:i] + [name]
            if name == 'each.txt':
                extra_outputs = listed[:1]
        outputs = [x for x in words if x in OUTPUT_NAMES or x.startswith('out/')] + extra_outputs + \
            ([stdout_to] if stdout_to else [])
        return {'args': words, 'stdout_to': stdout_to, 'extra_outputs': extra_outputs, 'outputs': outputs}

    def one_run(self, design, steps, last):
        """h: the script's steps played in one host run on the fixture, then the listings and a
        save; the record holds them beside the one-step-a-run design (the last taken step's
        listings and the project file it saved)."""
        w = self.work
        shutil.copy(os.path.join(w, 'fixture.tvproj'), os.path.join(w, 'one.tvproj'))
        shutil.rmtree(os.path.join(w, 'one.results'), ignore_errors=True)
        if os.path.isdir(os.path.join(w, 'fixture.results')):
            shutil.copytree(os.path.join(w, 'fixture.results'), os.path.join(w, 'one.results'))
        script = list(steps) + listing_steps(design, 100) + ['save']
        open(os.path.join(w, 'o.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
        self.calls += 1
        rc, out, err = run_host(self.host, ['design', 'one.tvproj', 'o.txt'], w)
        got, _ = split_listings(out, 100)
        rec = {'kind': 'one-run', 'step': None, 'script': list(steps), 'design': design, 'rc': rc, 'after': got,
               'many': (last or {}).get('after'), 'err': err[-4000:], 'out': '',
               'file_one': sha(os.path.join(w, 'one.tvproj')), 'file_many': (last or {}).get('file_after')}
        if rec['file_one'] != rec['file_many'] and rec['file_many'] == sha(os.path.join(w, 'p.tvproj')):
            rec['diff'] = file_diff(os.path.join(w, 'p.tvproj'), os.path.join(w, 'one.tvproj'))
        return rec

    def whole_run(self, design, steps, changed=None):
        """e over the session: the whole script in one host run, its undo, redo and clipboard
        steps among them, then the listings (what a session's history and clipboard leave is read
        there); its record is checked for a crash, a hang, an assertion and a sanitizer's report
        only (a step may rightly end the run)."""
        w = self.work
        shutil.copy(os.path.join(w, 'fixture.tvproj'), os.path.join(w, 'one.tvproj'))
        shutil.rmtree(os.path.join(w, 'one.results'), ignore_errors=True)
        script = list(steps) + listing_steps(design, 100)
        open(os.path.join(w, 'o.txt'), 'w', encoding='utf-8', errors='surrogateescape').write('\n'.join(script) + '\n')
        self.calls += 1
        rc, out, err = run_host(self.host, ['design', 'one.tvproj', 'o.txt'], w)
        return {'kind': 'whole-run', 'step': None, 'script': list(steps), 'changed': list(changed or []),
                'design': design, 'rc': rc,
                'out': '\n'.join(l for l in out.split('\n') if any(x in l for x in SANITIZER_WORDS))[-4000:],
                'err': err[-6000:]}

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


# The runner's own files in the folder a script runs in: no command's business.
RUNNER_FILES = {'s.txt', 'r.txt', 'o.txt', 'before.tvproj', 'prior.tvproj', 'q.tvproj', 'k.txt',
                'k.tvproj', 'step.tvproj', 'l.txt', 'l.tvproj'}
# Links to the project's files and to the files it names, made for each script (out/NAME).
LINKS = {'project.tvproj': '../p.tvproj', 'solution.sol': '../p.results/LowNoiseAmp.sol',
         'library.lib': '../models/l.lib', 'script.txt': '../in.txt'}
# The output names the generator draws: the project's own files, those it names, the script
# a command reads, links to them, new files, a folder and a full disk.
# The files of the folder a design may name.
DESIGN_FILES = ['data/load.s2p', 'data/two.s2p', 'models/l.lib', 'models/a.cir', 'data/src.pwl', 'data/packed.txt']
OUTPUT_NAMES = ['p.tvproj', 'p.tvproj.lock', 'p.results/LowNoiseAmp.sol', 'models/l.lib', 'data/load.s2p',
                'data/packed.txt', 'in.txt', 'jobs/linear-network.job'] + ['out/' + k for k in LINKS] + \
               ['out/new.txt', 'out/new.tvproj', 'out/nofolder/new.txt', 'a folder', '/dev/full']


def write_jobs(folder):
    """The engine's jobs a script's `analyze` draws: the samples as they are, and damaged (cut
    short, a number or a keyword spoilt, lines swapped, empty)."""
    os.makedirs(folder, exist_ok=True)
    for name in sorted(os.listdir(SAMPLES)):
        if not name.endswith('.job'):
            continue
        text = open(os.path.join(SAMPLES, name), encoding='utf-8').read()
        stem = name[:-4]
        open(os.path.join(folder, name), 'w').write(text)
        lines = [l for l in text.split('\n') if l.strip() and not l.startswith('#')]
        open(os.path.join(folder, stem + '-cut.job'), 'w').write('\n'.join(lines[:len(lines) // 2]) + '\n')
        open(os.path.join(folder, stem + '-number.job'), 'w').write(
            re.sub(r'\b\d+(\.\d+)?(e\d+)?\b', 'nan', text, count=3))
        open(os.path.join(folder, stem + '-keyword.job'), 'w').write(re.sub(r'^(\s*)(\w+)', r'\1x\2', text, count=4,
                                                                            flags=re.M))
        swapped = list(lines)
        if len(swapped) > 3:
            swapped[1], swapped[-2] = swapped[-2], swapped[1]
        open(os.path.join(folder, stem + '-swapped.job'), 'w').write('\n'.join(swapped) + '\n')
    open(os.path.join(folder, 'empty.job'), 'w').write('')


# Steps that act on what only the session holds (its undo history, its recorded commands, its
# clipboard): played one a
# run they find none, so a script is played in one run up to the first of them.
SESSION_STEPS = {'undo', 'redo', 'replay', 'tree-copy', 'tree-cut', 'tree-paste'}


def one_run_script(records):
    """The steps of a script as one run plays them, up to its first step on what only the
    session holds: a step that passed as it is, one that failed inside `refused` (a failed
    step changes nothing; a refused one goes on), and one whose run failed after it or before
    it left out (its run saved nothing). Answers (steps, the record of the last step taken),
    or None."""
    out, last = [], None
    for rec in records:
        step = rec.get('step')
        if step is None or rec.get('kind'):
            continue
        words = step_words(step)
        if words[:1] == ['refused']:
            words = words[1:]
        if words[:1] and words[0] in SESSION_STEPS:
            break
        rc = rec.get('rc')
        if rc == 0:
            out.append(step)
            if rec.get('after') is not None:
                last = rec
        elif rc == 'hang' or not isinstance(rc, int):
            return None
        elif rec.get('fail_line') == rec.get('line') and not step.startswith('refused '):
            out.append('refused ' + step)
    return (out, last) if out and last is not None else None


def whole_run_script(records, changed=None):
    """The whole script for one run, its steps on what only the session holds among them (played
    as they are: one a run they found nothing to act on): the session's history and clipboard
    reached. None where the script holds no such step. `changed`, when given, receives for each
    step whether its own run (one step a run) changed the saved project."""
    out, session = [], False
    flags = []
    for rec in records:
        step = rec.get('step')
        if step is None or rec.get('kind'):
            continue
        words = step_words(step)
        inner = words[1:] if words[:1] == ['refused'] else words
        if inner[:1] and inner[0] in SESSION_STEPS:
            session = True
            out.append(step if words[:1] != ['refused'] else ' '.join(quote(w) for w in inner))
            flags.append(False)
            continue
        rc = rec.get('rc')
        if rc == 0:
            out.append(step)
            flags.append(rec.get('file_before') is not None and rec.get('file_before') != rec.get('file_after'))
        elif rc == 'hang' or not isinstance(rc, int):
            return None
        elif rec.get('fail_line') == rec.get('line') and not step.startswith('refused '):
            out.append('refused ' + step)
            flags.append(False)
    if changed is not None:
        changed[:] = flags
    return out if session else None


def file_diff(a, b, lines=10):
    try:
        la = open(a, encoding='utf-8', errors='replace').read().split('\n')
        lb = open(b, encoding='utf-8', errors='replace').read().split('\n')
    except OSError:
        return 'missing'
    import difflib
    return '\n'.join(list(difflib.unified_diff(la, lb, lineterm='', n=0))[2:2 + lines])


def design_lines(path, design):
    """The lines of the saved project's design blocks named `design` (after their name), with
    None where any design block begins."""
    try:
        text = open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return
    mine, want_name = False, False
    for line in text.split('\n'):
        if re.match(r"\s*\{ 'Design'", line):
            want_name, mine = True, False
            yield None
            continue
        m = re.match(r"\s*Name='((?:[^'\\]|\\.)*)'", line)
        if m and want_name:
            mine, want_name = m.group(1) == design, False
            continue
        if mine:
            yield line


def saved_ids(path, design):
    """The IDs of the components of the design's circuit in a saved project, in their order
    (an ID twice is there twice)."""
    ids = []
    for line in design_lines(path, design):
        if line is None:
            if ids:
                break  # the first design of that name
            continue
        m = re.match(r"\s*ID='((?:[^'\\]|\\.)*)'", line)
        if m:
            ids.append(m.group(1))
    return ids


def saved_designs(path):
    """The names of the designs of a saved project, in file order."""
    try:
        text = open(path, encoding='utf-8', errors='surrogateescape').read()
    except OSError:
        return []
    return re.findall(r"^\t\{ 'Design'\n\t\tname='((?:[^'\\]|\\.)*)'", text, re.M)


def saved_pins(path, design):
    """{component: [net of each pin]} of the design's circuit in a saved project."""
    pins, comp = {}, None
    for line in design_lines(path, design):
        if line is None:
            if pins:
                break  # the first design of that name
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
    tables['step_groups'] = read_step_groups(out)
    tables['host_setup_steps'] = read_host_setup_steps(out)
    tables['asking_steps'] = read_asking_steps(out)
    tables['step_fields'] = read_step_fields(out)
    read_as_forms(tables['steps'], tables['step_fields'])
    if not tables['steps']:
        raise RuntimeError('the host lists no design steps: %s' % err)
    tables['dialog_steps'] = sorted(s for s, w in tables['steps'].items() if any('UISCRIPT' in x for x in w))
    open(os.path.join(work, 'k.txt'), 'w').write('value-kinds %s\nlibrary-folders lib lib lib\n' % DESIGN)
    shutil.copy(os.path.join(work, 'fixture.tvproj'), os.path.join(work, 'k.tvproj'))
    rc, out, err = run_host(host, ['design', 'k.tvproj', 'k.txt'], work)
    tables['kinds'] = read_kinds(out)
    tables['field_rules'] = read_field_rules(out)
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
    tables['jobs'] = sorted(os.listdir(os.path.join(work, 'jobs')))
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
        # by the step, and by the step on the item it names (a data block's dialog is its kind's)
        keys = [words[0]] + (['%s %s' % (words[0], words[2].lower())] if len(words) > 2 else [])
        for key in keys:
            have = tables['step_dialogs'].setdefault(key, [])
            for n in got:
                if n not in have and str(n) in tables['controls']:
                    have.append(n)


