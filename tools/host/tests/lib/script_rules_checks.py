"""The rules every step of a random design script keeps, each a function reading transcript
records only (never the host): a recorded transcript stays a fixture whatever the host becomes."""
import re

from script_rules_common import *  # noqa: F401,F403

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


