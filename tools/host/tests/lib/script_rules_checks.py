"""The rules every step of a random design script keeps, each a function reading transcript
records only (never the host): a recorded transcript stays a fixture whatever the host becomes."""
import os
import re

from script_rules_common import *  # noqa: F401,F403

# ---------------------------------------------------------------------------------------
# The checker: the rules, each written once, over a transcript's records.

class Finding:
    def __init__(self, rule, check, step, text):
        self.rule, self.check, self.step, self.text = rule, check, step, text

    def signature(self):
        """What a known-open entry names: the rule's check and the step's name."""
        name = (self.step or ('(one-run)' if self.rule == 'h' else '(reopen)')).split()
        if self.step == '(whole-run)':
            # the last step played: what the whole script broke at
            name = ['(whole-run)']
        if name and name[0] == 'refused' and len(name) > 1:
            name = name[1:]
        if name and name[0] == COMMAND_MARK.strip() and len(name) > 1:
            name = [name[0] + name[1]]  # a command: "$save"
        return '%s %s' % (self.check, name[0] if name else '-')

    def __repr__(self):
        return '%s: %s: %s (step: %s)' % (self.rule, self.check, self.text, self.step)


EDIT_ACTIONS = ('text ', 'select ', 'check ', 'type ')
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


# The value-kinds field each value word of a setup step gives: {step: (item, {WORD: field})}
# (an edit-NAME step's words are its add-NAME step's; TONES: each of its tones).
SETUP_TABLE_FIELDS = {
    'add-hb1tone': ('setup-AddHB1Tone', {'TONE': 'tone'}),
    'add-hbntone': ('setup-AddHBnTone', {'TONES': 'tone', 'TRIMTOL': 'trim-tolerance'}),
    'add-envelope': ('setup-AddEnvelopeSetup', {'TONES': 'tone', 'STOP': 'stop-time', 'STEP': 'maximum-time-step',
                                                'MODBW': 'modulation-bandwidth'}),
    'add-tvnoise': ('setup-AddTVNoise', {'TONES': 'tone'}),
    'add-pxf': ('setup-AddPXFSetup', {'TONES': 'tone'}),
    'add-transient': ('setup-AddTransient', {'STEP': 'step', 'STOP': 'stop'}),
    'add-osc': ('setup-AddOscillatorAnalysis', {'TONE': 'tone'}),
    'add-osc-search': ('setup-AddOscResonantFrequencySearch', {'START': 'start-frequency', 'STOP': 'stop-frequency',
                                                               'TONES': 'tone'}),
}


def table_rule(tables, step, word):
    """The value-kinds rule of the field a setup step's word gives ({'kind', 'names', ...}), or
    None where the table or the step's field is not known."""
    step = 'add-' + step[len('edit-'):] if step.startswith('edit-') else step
    item, words = SETUP_TABLE_FIELDS.get(step, (None, {}))
    field = words.get(word)
    return (tables.get('field_rules') or {}).get('%s %s' % (item, field)) if field else None


def names_of(text):
    """The names a value text holds (words that are no number's unit or scale)."""
    return re.findall(r'(?<![\w.])[A-Za-z_]\w*', text or '')


def is_expression(text):
    """Whether a value text is an expression (an operator or parentheses past a leading sign)."""
    t = re.sub(r'(\d)[eE][+-]?\d', r'\1', (text or '').strip())
    return bool(re.search(r'[-+*/()]', t.lstrip('+-')))


def table_names_findings(v):
    """c: what a setup step takes in a field is what value-kinds says of it: a value with a name
    is taken only where the field's entry says names=yes, an expression of numbers where it says
    names=yes or names=constant; and where it says names=yes, the step never refuses a text for
    holding a name."""
    if v.step is None or v.refused:
        return []
    for word, text in given_values(v):
        if '=' in text:
            continue  # a VAR=DATA word in the place of an optional value word left out
        for t in (text.split(',') if word == 'TONES' else [text]):
            rule = table_rule(v.tables, v.name, word)
            if not rule or 'names' not in rule:
                continue
            names = rule['names']
            named = [n for n in names_of(t) if n.lower() not in ('nan', 'inf', 'infinity')]
            if v.rc == 0 and named and names != 'yes':
                return [v.finding('c', 'c.table-names', "%s %r (the name %s) was taken, and value-kinds says the "
                                  "field takes names=%s" % (word, t, named[0], names))]
            if v.rc == 0 and not named and is_expression(t) and names == 'no':
                return [v.finding('c', 'c.table-names', "%s %r (an expression) was taken, and value-kinds says "
                                  "the field takes names=no" % (word, t))]
            if isinstance(v.rc, int) and v.rc != 0 and named and names == 'yes' and \
                    re.search(r"'%s' is not a number: .*name" % re.escape(t.strip()), v.err):
                return [v.finding('c', 'c.table-names', "%s %r was refused for its name, and value-kinds says the "
                                  "field takes names=yes" % (word, t))]
    return []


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


# Definitions a netlist names once in its scope, each statement's keyword: the name's kind.
DEFINING = {'.subckt': 'subcircuit', '.model': 'model', '.mod': 'modulation', '.noisesource': 'noise source'}
# What a template leaves when a stored text carries its characters into a statement.
TEMPLATE_LEFT = re.compile(r'%_?\d|@\(?[A-Za-z]|&\(|\^\(|\?[A-Za-z]\w*\(')


def netlist_names_findings(netlist):
    """c, names: each instance name, each definition's name and each port number belongs to
    one item (compared letter case aside, as the engine compares them), and no node or value
    of an instance holds what a template left. Answers [(check, text, what it is of)]."""
    found = []
    scopes = [({}, {})]  # (instances, definitions) of the circuit and each subcircuit
    ports = {}
    depth = 0  # inside a statement's parenthesised rows
    for line in netlist.split('\n'):
        s = line.strip()
        if not s or s.startswith('*'):
            continue
        if depth > 0:
            depth = max(0, depth + s.count('(') - s.count(')'))
            continue
        depth = max(0, s.count('(') - s.count(')'))  # a statement that opens its rows
        words = s.split()
        low = words[0].lower()
        if low.startswith('+'):
            continue
        if low == '.ends':
            if len(scopes) > 1:
                scopes.pop()
            continue
        if low in DEFINING and len(words) > 1:
            defs = scopes[-1][1]
            key = (DEFINING[low], words[1].lower())
            if key in defs:
                found.append(('c.duplicate-name', 'two %ss named %s: %r and %r' % (key[0], words[1], defs[key], s), key))
            defs[key] = s
            if low == '.subckt':
                scopes.append(({}, {}))
            continue
        if low == '.port' and len(words) >= 5:
            num, owner = words[3], words[4].lower()
            if num in ports and ports[num][0] != owner:
                found.append(('c.duplicate-name', 'two ports numbered %s: %r and %r' % (num, ports[num][1], s), ('port', num)))
            ports.setdefault(num, (owner, s))
            continue
        if low.startswith('.'):
            continue
        insts = scopes[-1][0]
        if low in insts:
            found.append(('c.duplicate-name', 'two instances named %s: %r and %r' % (words[0], insts[low], s), ('instance', low)))
        insts[low] = s
        for w in words[1:]:
            if TEMPLATE_LEFT.search(w):
                found.append(('c.template-text', 'a template character left in an instance line: %r' % s, ('instance', low)))
                break
    return found


# ---------------------------------------------------------------------------------------
# Rule f: what was given is what is stored.

SCALE = {'t': 1e12, 'g': 1e9, 'meg': 1e6, 'k': 1e3, 'm': 1e-3, 'u': 1e-6, 'n': 1e-9, 'p': 1e-12, 'f': 1e-15,
         'a': 1e-18, 'mil': 25.4e-6}
READ_AS_NUMBER = re.compile(r'([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)([A-Za-z]*)$')


def reads_as(text):
    """The values a text may read back as: itself (letter case aside), and its number with
    its scale letter read (and without it, a unit shown apart); a set of strings and floats."""
    t = text.strip().strip("'\"")
    out = {t.lower()}
    m = READ_AS_NUMBER.match(t)
    if m:
        base = float(m.group(1))
        out.add(base)
        letters = m.group(2).lower()
        for scale in ('meg', 'mil', 't', 'g', 'k', 'm', 'u', 'n', 'p', 'f', 'a'):
            if letters.startswith(scale) and (letters == scale or unit_kind(letters[len(scale):])):
                # 1m is milli, 1mm is a millimetre, 3mV a millivolt; 1F and 1H read as a farad
                # and a henry
                out.add(base * SCALE[scale])
        if letters in ('f', 'h'):
            out.add(base)
        if letters == 'mhz':  # a megahertz, as the host reads it
            out.add(base * 1e6)
    return out


def tokens_of(text):
    """A listing's or file's words, and their numbers."""
    out = set()
    for w in re.split(r"[\s=,;\[\]{}()'\"|]+", text or ''):
        if w:
            out.add(w.lower())
            m = READ_AS_NUMBER.match(w)
            if m:
                try:
                    out.add(float(m.group(1)))
                except ValueError:
                    pass
    return out


def same_number(a, b):
    return isinstance(a, float) and isinstance(b, float) and (a == b or abs(a - b) <= 1e-9 * max(abs(a), abs(b)))


def read_back(given, toks):
    """Whether one of the given text's readings is among the tokens."""
    for r in reads_as(given):
        if isinstance(r, float):
            if any(same_number(r, t) for t in toks if isinstance(t, float)):
                return True
        elif r in toks:
            return True
    return False


def plain_value(text):
    """Whether a given text is one whose reading the checker knows: a number with its scale and
    unit, or a word (not an expression, a list, a name the design defines or an odd number)."""
    t = text.strip()
    if not t or len(t) > 40 or any(ord(c) < 32 or ord(c) >= 0x7f for c in t):
        return False
    m = READ_AS_NUMBER.match(t)
    if m:
        letters = m.group(2).lower()
        return not letters or letters in SCALE or literal_kind(letters) not in ('?',)
    return False


def dialog_texts(out, words):
    """The texts a dialog step typed, where every dialog it ran ended with OK or Finish and told
    no problem and no box: [text]."""
    ends = re.findall(r'^\s*dialog \d+ (OK|Cancel|Finish)', out, re.M)
    if not ends or any(e == 'Cancel' for e in ends):
        return []
    if re.search(r'^\s*(problem|box|asked): ', out, re.M):
        return []
    texts = []
    for w in words:
        for act in w.split(';'):
            m = re.match(r'\s*(?:dialog \d+:\s*)?text (\d+)=(.*)$', act)
            if m and not re.match(r'\d+,\d+=', m.group(2)):
                texts.append(m.group(2))
    return texts


# The words of `help design` whose argument is a value stored in a field.
VALUE_WORDS = {'TEXT', 'VALUE', 'REAL', 'IMAG', 'TONE', 'START', 'STOP', 'STEP', 'TEMPERATURE', 'TRIMTOL',
               'MODBW', 'PERCENT', 'NUMBER', 'MAXK', 'PNUM', 'N', 'STEPS', 'REFINE', 'HARMONIC', 'METHOD',
               'ENVMETHOD', 'TONES', 'MAXKS', 'NEWNAME', 'NEW'}


def given_values(v):
    """The texts the step gave to fields: [(word, text)] (its value words as `help design`
    names them, a member's Value=, the texts typed into its dialogs)."""
    spec = (v.tables.get('steps') or {}).get(v.name)
    out = []
    if v.name == 'automation':
        for m in re.finditer(r'Value= (\S+)', ' '.join(v.inner)):
            out.append(('Value', m.group(1)))
        return out
    if v.name in v.dialogs:
        return [('text', t) for t in dialog_texts(v.out, v.inner[2:])]
    if not spec or '|' in spec:
        return out  # forms of their own: which word a text is cannot be told
    args = v.inner[1:]
    i = 0
    for w in spec:
        if i >= len(args):
            break
        word = w.strip('[]').rstrip('.')
        many = w.strip('[]').endswith('...')
        keyed = {}
        for arg in (args[i:] if many else [args[i]]):
            if '=' in word:
                if '=' in arg:
                    keyed[arg.split('=', 1)[0].lower()] = (word.split('=')[0], arg.split('=', 1)[1])
            elif word in VALUE_WORDS:
                out.append((word, arg))
        out += list(keyed.values())  # a key given twice: its last value holds
        if many:
            break
        i += 1
    return out


def item_of(after, before, name):
    """The item a step names, before and after it: (key, before text, after text) from the
    listings, or None."""
    for l in ITEM_LISTINGS:
        ib, ia = items((before or {}).get(l, '')), items((after or {}).get(l, ''))
        for key in ib:
            if key.lower() == name.lower():
                return l, key, ib[key], ia.get(key)
    return None


def keyed_fields(text):
    """An item's KEY=VALUE fields as its listing shows them: {key: value}, keys lower-cased."""
    return {m.group(1).lower(): m.group(2) for m in re.finditer(r'(?<![\w.])([A-Za-z_][\w.]*)=(\[[^\]]*\]|\S+)', text)}


def field_value(text, field):
    """The value an item's listing shows under a field, letter case aside: KEY=VALUE,
    KEY(VALUE) or the word after KEY; None where it shows none. A field that starts an entry of
    the listing (at a line's start, after a blank or a comma) is read before one inside another
    field's value (the "tone=@tone" of a source's netlist template)."""
    f = re.escape(field)
    value = r"(\[[^\]]*\]|'[^']*'|\"[^\"]*\"|[^\s,]+)"
    pats = (r"%s=" + value, r"%s\(([^)]*)\)", r"%s[ \t]+" + value)
    for starts in ((r"(?<![^\s,])",) * 3, (r"(?<![\w.])", r"(?<![\w.])", r"(?<![\w.'])")):
        for start, pat in zip(starts, pats):
            m = re.search(start + pat % f, text or '', re.I)
            if m:
                return m.group(1)
    return None


def step_fields(v):
    """The step's words the host names a field for (`help design`, its "sets:" line): [(word,
    text, field)], a field named by another word ("<WORD>") read as that word's text; and
    whether every word given to the step is among them. None where the host names none."""
    fmap = (v.tables.get('step_fields') or {}).get(v.name)
    spec = (v.tables.get('steps') or {}).get(v.name)
    if not fmap or not spec or '|' in spec:
        return None
    words, args = [], list(v.inner[1:])
    if any('=' in w and w.strip('[]').endswith('...') for w in spec):
        args = [a for a in args if '=' not in a]  # the VAR=DATA words: sweeps, keyed apart
    # the words of a form's own ("report", "noise=off"): no positional value
    literal = {p for w in spec for p in re.split(r'[|=\[\]]', w) if re.fullmatch(r'[a-z]+', p)}
    args = [a for a in args if a.lower() not in literal]
    for w, a in zip([w.strip('[]') for w in spec], args):
        if w.endswith('...') or '=' in w:
            break
        words.append((w, a))
    texts = dict(words)
    out = []
    for w, a in words:
        field = fmap.get(w)
        if field and field.startswith('<') and field.endswith('>'):
            field = texts.get(field[1:-1])
        if field:
            out.append((w, a, field))
    # D and the item's name set nothing; an argument past the words read is of a form not read here
    every = all(fmap.get(w) for w, _ in words[2:]) and len(words) == len(args)
    return out, every


def dialog_fields(v):
    """The texts a dialog step typed that the host says set a field ("sets ID -> FIELD" under a
    dialog that ended with OK or Finish): [('text ID', text, field)]; and whether every edit
    of its UI scripts is such a text. None where it names none."""
    if not dialog_texts(v.out, v.inner[2:]):
        return None
    sets = dict(re.findall(r'^\s+sets (\d+) -> (\S+)$', v.out, re.M))
    if not sets:
        return None
    typed, every = {}, True
    for w in v.inner[2:]:
        for act in w.split(';'):
            act = re.sub(r'^\s*dialog \d+:', '', act).strip()
            m = re.match(r'text (\d+)=(.*)$', act)
            if m:
                typed[m.group(1)] = m.group(2)
                every = every and m.group(1) in sets
            elif act.startswith(EDIT_ACTIONS) or act in ('enter', 'close') or \
                    (act.startswith('click ') and act not in ('click 1', 'click 12325')):
                every = False
    return [('text ' + c, typed[c], f) for c, f in sets.items() if c in typed], every


# Fields whose listing shows a text the host stores as another: {field: {text given: shown}}.
SHOWN_AS = {'reference': {'0': 'ground'}}  # a port's reference node 0 is the ground
# The folder macros a file's name may start with, which a statement writes as the folder.
FOLDER_MACRO = re.compile(r'\$(?:syslib|userlib|personallib|projectdir)(?=[/\\])', re.I)


def numbers_of(word):
    """The numbers a word of a number may read as (its scale letter read, a unit beside it):
    one, or each where its letters read two ways (1.5MHz: mega or milli); empty for none."""
    m = READ_AS_NUMBER.match(word)
    if not m:
        return set()
    base = float(m.group(1))
    scaled = {x for x in reads_as(word) if isinstance(x, float) and x != base}
    if scaled:
        return scaled
    return {base} if not m.group(2) or unit_kind(m.group(2)) else set()


def number_of(word):
    """The number a word of a number reads as, or None where it reads as none or as two."""
    x = numbers_of(word)
    return next(iter(x)) if len(x) == 1 else None


def expression_values(text):
    """The numbers an expression of numbers (+ - * / and parentheses) may come to, each word
    read each way it may read; empty where it is not one (a name in it, a form not read here)."""
    toks = re.findall(r'(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?[A-Za-z]*|[-+*/()]|\S', text)

    def leaf(tok):
        x = numbers_of(tok)
        if not x:
            raise ValueError
        return frozenset(x)

    def binary(op, xs, ys):
        if len(xs) * len(ys) > 64:
            raise ValueError
        if op in ('*', '/'):
            return frozenset(x * y if op == '*' else x / y for x in xs for y in ys)
        return frozenset(x + y if op == '+' else x - y for x in xs for y in ys)

    try:
        return set(fold_expression(toks, leaf, lambda op, xs: frozenset(-x for x in xs) if op == '-' else xs,
                                   binary))
    except (ValueError, TypeError, ZeroDivisionError):
        return set()


def list_entries(value):
    """The entries of a list a listing shows ([a b 'c'] or [a,b]), quotes taken off, lower-cased."""
    inner = value.strip()[1:-1] if value.strip().startswith('[') and value.strip().endswith(']') else value
    return {e.strip("'\"").lower() for e in re.findall(r"'[^']*'|\"[^\"]*\"|[^\s,]+", inner)}


def kept_as_given(part, stored):
    """Whether the saved file's change holds the text as given, whole (not cut into another word)."""
    t = part.strip()
    return bool(t) and re.search(r"(?<![\w.$])%s(?![\w.])" % re.escape(t), stored or '') is not None


def reads_given(text, value, word='', field='', stored=''):
    """Whether a field's value reads as the text given it: each part of a comma list, as given or
    as the number it reads as (a percentage as its fraction too, a temperature in kelvin as the
    degrees Celsius a .temp line shows, a file's name relative to the folder the run is in). A
    part the field's statement writes otherwise reads right where the saved file (its change,
    `stored`) keeps the part as given and the listing shows what the statement makes of it: an
    expression of numbers as its number, a file's name that starts with a folder macro as a
    path in that folder; a text the host stores as another (SHOWN_AS) as what it shows."""
    if value is None:
        return False
    toks = tokens_of(value)
    bare = value.strip("'\"")
    entries = list_entries(value) if value.startswith('[') else set()
    for part in (text.split(',') if ',' in text and value.startswith('[') else [text]):
        p = part.strip().strip("'\"")
        if read_back(part, toks) or p.lower() == bare.lower() or p.lower() in entries:
            continue
        if SHOWN_AS.get(field.lower(), {}).get(p.lower()) == bare.lower():
            continue
        xs = expression_values(p) if not plain_value(p) else set()
        if xs and kept_as_given(p, stored) and \
                any(same_number(x, t) or x == t for x in xs for t in toks if isinstance(t, float)):
            continue
        m = FOLDER_MACRO.match(p)
        if m and kept_as_given(p, stored) and bare.replace('\\', '/').endswith(p[m.end():].replace('\\', '/')):
            continue
        if not plain_value(part) and not re.fullmatch(r'[A-Za-z_]\w*', part.strip()) and '/' not in part:
            continue  # an expression, a list or an odd text: what it reads as is not told here
        # a file's name relative to the project's folder, shown as the path in it (a bare name
        # too, where the saved file keeps it as given)
        if not part.startswith('/') and bare.startswith('/') and bare.endswith('/' + os.path.normpath(part.strip())) \
                and ('/' in part or kept_as_given(p, stored)):
            continue
        if field.lower() == '.temp':
            m = READ_AS_NUMBER.match(part.strip())
            letters = m.group(2).lower() if m else ''
            unit = letters[-3:] if letters.endswith(('kel', 'cel')) else ''
            scaled = number_of(m.group(1) + letters[:len(letters) - len(unit)]) if m else None
            if scaled is not None:
                c = scaled - (0 if unit == 'cel' else 273.15)
                if any(same_number(c, t) or abs(c - t) < 1e-9 for t in toks if isinstance(t, float)):
                    continue
        if word == 'PERCENT' and any(same_number(x / 100, t) for x in reads_as(part) if isinstance(x, float)
                                     for t in toks if isinstance(t, float)):
            continue
        return False
    return True


def precise_f(v, found):
    """f where the host names each given word's or control's field: the item's listing after the
    step shows each such field reading as given; and of the item an edit names (its name's word
    after D), where every word given names its field, each field not given keeps its value.
    Answers the words checked here, or None where the host names no field."""
    got = dialog_fields(v) if v.name in v.dialogs else step_fields(v)
    if got is None or len(v.inner) < 3:
        return None
    fields, every = got
    name = v.inner[2]
    new = next((t for _, t, f in fields if f == '@name' and t.strip()), name)
    m = re.search(r"^added '((?:[^']|'')*)'$", v.out, re.M)
    if m and v.name.startswith('add-'):
        new = m.group(1).replace("''", "'")  # a name taken: the host adds under a free one
    # The item: of the listed items of that name (letter case aside), the one named as given,
    # then the one the step made or changed.
    found_items = []
    for l in ITEM_LISTINGS:
        ia, ib = items((v.after or {}).get(l, '')), items((v.before or {}).get(l, ''))
        for k in ia:
            if k.lower() == new.lower():
                found_items.append((k != new, ib.get(k) == ia[k], l, k, ia[k]))
    if not found_items:
        return set()  # the item is listed apart (or not at all): the inference reads it
    _, _, l, key, a = min(found_items, key=lambda x: x[:2])
    checked = set()
    for word, text, field in fields:
        if field == '@name':
            checked.add(word)
            continue
        value = field_value(a, field)
        checked.add(word)
        if value is None:
            # a field the item's statement leaves out where it does not apply (a solver's method
            # of a setup of more tones): read back anywhere, as where no field is told
            value_after = tokens_of('\n'.join(v.after.get(x, '') for x in LISTINGS) + '\n' +
                                    v.rec.get('file_change', ''))
            if all(read_back(p, value_after) or not plain_value(p) for p in text.split(',')):
                continue
        if not reads_given(text, value, word, field, v.rec.get('file_change', '')):
            found.append(v.finding('f', 'f.given-lost', "%s %r was taken (exit 0), and %s: item '%s' shows %s %s"
                                   % (word, text, l, key, field, 'as %s' % value if value is not None else 'nowhere')))
    # What the step was not given keeps its value: an edit of an item named before it.
    editing = v.name.startswith('edit-') or v.name in v.dialogs
    b = items((v.before or {}).get(l, ''))
    b = b.get(name, next((b[k] for k in b if k.lower() == name.lower()), None))
    if not editing or not every or b is None:
        return checked
    given = {f.lower() for _, _, f in fields}
    keyed = [x for x in v.inner[3:] if '=' in x and v.name not in v.dialogs]
    gave = set()
    for x in keyed:
        gave |= tokens_of(x) | reads_as(x.split('=', 1)[1])  # its value with its scale read
        given.add(x.split('=', 1)[0].lower())
    fb, fa = keyed_fields(b), keyed_fields(a)
    for f in given:
        fb.pop(f, None)
        fa.pop(f, None)
    gave |= {x for _, t, _ in fields for p in re.split(r'[,\s]+', t) for x in reads_as(p) | tokens_of(p)}
    switched = kind_switched_fields(v, fb, fa)
    for k in sorted(set(fb) | set(fa)):
        if fb.get(k) == fa.get(k) or fa.get(k) is None or k in switched:
            continue  # kept, left out of the statement where it no longer applies, or shown
            # holding its held value because a given kind word switched on what writes it
        # (a number shown is read by its value: 4n given, 4e-09 shown)
        shown = [t for t in tokens_of(fa[k]) if not (isinstance(t, str) and READ_AS_NUMBER.fullmatch(t)
                                                      and not READ_AS_NUMBER.fullmatch(t).group(2))]
        if (keyed or fb.get(k) is None) and all(t in gave or (isinstance(t, float) and any(
                same_number(t, g) for g in gave if isinstance(g, float))) for t in shown):
            continue  # a keyed word's value shown under its own key, or a field shown anew
            # holding what was given
        found.append(v.finding('f', 'f.not-given-changed', "%s: item '%s' field %s was %s and is %s, which the step "
                               "was not given (it names the fields %s): %s"
                               % (l, key, k, fb.get(k), fa.get(k), ' '.join(sorted(given)) or 'none',
                                  short_diff(b, a))))
        break
    return checked


# The words of a list of tones: how many it holds decides which lines a statement writes.
TONE_LIST_WORDS = {'TONES', 'OSCTONES', 'DRIVENTONES'}


def kind_switched_fields(v, fb, fa):
    """f, a kind switched on: the keys of the fields an edit shows only because it was given a
    kind word (a word of one of its form's alternatives, LNA|LNAG|LNAN|LNAGN) or a list of
    tones (whose count decides the lines a statement writes: a trim tolerance with three tones
    or more) that turns on what writes them. Such a field is absent before and present after,
    and each of its numbers is a value the item held before and holds after unchanged: one
    that stands at the same place in a line of the saved file the step rewrote, before and
    after. Where the form has a
    PERCENT word the step was not given, the field shows that held percentage as a fraction
    (a hundredth of it) and only that reading counts; the held number shown as it is would be
    a default the step put in its place."""
    spec = (v.tables.get('steps') or {}).get(v.name) or []
    args = [a for a in v.inner[1:] if '=' not in a]  # its words by place; VAR=DATA apart
    kinds = [i for i, w in enumerate(spec) if '|' in w and not w.startswith('[')]
    words = [w.strip('[]').rstrip('.') for w in spec]
    tones = [i for i, w in enumerate(words) if w in TONE_LIST_WORDS]
    if not any(i < len(args) and args[i] in spec[i].split('|') for i in kinds) and \
            not any(i < len(args) for i in tones):
        return set()
    percent = 'PERCENT' in words and words.index('PERCENT') >= len(args)
    held = []
    for hunk in re.split(r'^@@.*$', v.rec.get('file_change', '') or '', flags=re.M):
        gone = [l[1:] for l in hunk.split('\n') if l.startswith('-')]
        came = [l[1:] for l in hunk.split('\n') if l.startswith('+')]
        for a, b in zip(gone, came):
            ta = re.split(r"[\s=,;()'\"]+", a)
            tb = re.split(r"[\s=,;()'\"]+", b)
            if len(ta) != len(tb) or ta[:1] != tb[:1]:
                continue
            for x, y in zip(ta, tb):
                m = READ_AS_NUMBER.match(x) if x == y else None
                if m and not m.group(2):
                    held.append(float(m.group(1)))
    shown = [x / 100 for x in held] if percent else held
    out = set()
    for k in fa:
        if k in fb:
            continue
        numbers = [t for t in tokens_of(fa[k]) if isinstance(t, float)]
        if numbers and all(any(same_number(n, x) for x in shown) for n in numbers):
            out.add(k)
    return out


def rule_f(v):
    """f: what was given is what is stored. After a step that ends with exit 0, each value it
    was given reads back (as given, or as the number it reads as) in the design's listings or
    the saved file's change; and of the item an edit-NAME step edits, what it was not given
    keeps its value: each keyed field of its listing that changed holds a value the step gave,
    and its sweeps stay unless the step was given one."""
    found = []
    if v.refused or v.rc != 0 or v.after is None or v.before is None:
        return found
    if v.name not in (v.tables.get('changing_steps') or []) and v.name not in v.dialogs and v.name != 'automation':
        return found
    given = given_values(v)
    checked = precise_f(v, found)
    all_after = tokens_of('\n'.join(v.after.get(l, '') for l in LISTINGS) + '\n' + v.rec.get('file_change', ''))
    if checked and v.name in v.dialogs:
        # the texts whose field the host told are checked there; the rest by inference
        told = [t for w, t, f in dialog_fields(v)[0] if w in checked]
        given = [(w, t) for w, t in given if t not in told]
    for word, text in given:
        if word in ('NEWNAME', 'NEW') or word in (checked or ()):
            continue
        texts = text.split(',') if word in ('TONES', 'MAXKS') else [text]
        for t in texts:
            if (plain_value(t) or (word in ('METHOD', 'ENVMETHOD', 'text') and re.fullmatch(r'[A-Za-z_]\w*', t))) \
                    and not read_back(t, all_after):
                found.append(v.finding('f', 'f.given-lost', "%s %r was taken (exit 0) and reads back nowhere"
                                       % (word, t)))
                break
    # The item the step edits: a step of the edit-NAME family, naming it after the design
    # (where the host names the fields of all the words given, checked above).
    precise = checked is not None and step_fields(v) is not None and step_fields(v)[1]
    if v.name.startswith('edit-') and len(v.inner) >= 3:
        for var, data in sweeps_dropped(v)[:1]:
            found.append(v.finding('f', 'f.not-given-changed', "the edit was given no sweep, and the sweep %s=%s "
                                   "is gone from the saved file" % (var, data)))
        got = item_of(v.after, v.before, v.inner[2]) if not (precise and checked) else None
        newname = dict(given).get('NEWNAME')
        if got:
            l, key, b, a = got
            if a is None and newname:
                a = items(v.after.get(l, '')).get(newname)
            if a is not None:
                gave = tokens_of(newname or '')
                for t in v.inner[1:]:
                    gave |= tokens_of(t)
                for word, t in given:
                    for part in re.split(r'[,\s]+', t):
                        gave |= reads_as(part) | tokens_of(part)
                        if word == 'PERCENT':
                            gave |= {x / 100 for x in reads_as(part) if isinstance(x, float)}
                fb, fa = keyed_fields(b), keyed_fields(a)
                switched = kind_switched_fields(v, fb, fa)
                for k in sorted(fa):
                    if fb.get(k) == fa[k] or k in switched:
                        continue
                    for w in sorted(tokens_of(fa[k]), key=str):
                        if isinstance(w, float):
                            if any(same_number(w, x) for x in gave if isinstance(x, float)):
                                continue
                        elif w in gave or not re.fullmatch(r'[a-z_]\w*', w):
                            continue
                        found.append(v.finding('f', 'f.not-given-changed', "%s: item '%s' now holds %s=%s, which the "
                                               "step was not given: %s" % (l, key, k, fa[k], short_diff(b, a))))
                        break
                    else:
                        continue
                    break
    return found


def sweeps_dropped(v):
    """f, sweeps: an edit given no sweep (no VAR=DATA word) keeps the item's sweeps. Answers the
    sweeps the saved file lost: [(variable, data)]."""
    if any('=' in a for a in v.inner[3:]):
        return []
    change = v.rec.get('file_change', '')
    gone = re.findall(r"^-\s*Variable='([^']*)'\s*\n-\s*Data='([^']*)'", change, re.M)
    kept = set(re.findall(r"^\+\s*Variable='([^']*)'", change, re.M))
    return [(var, data) for var, data in gone if var not in kept]


def rule_h(rec, tables, prev):
    """h: one run is many runs. The script played in one host run ends with the same
    listings, in their order, the same netlist and the same saved bytes as played one step per
    run (the record's 'many', the last step's listings and file)."""
    found = []
    one, many = rec.get('after'), rec.get('many')
    rc = rec.get('rc')
    name = 'h'
    if rc == 'hang' or (isinstance(rc, int) and (rc < 0 or rc >= 128)):
        return [Finding('e', 'e.crash' if rc != 'hang' else 'e.hang', None,
                        'the script in one run: the host ended with status %s' % rc)]
    for t in (rec.get('err', ''), rec.get('out', '')):
        if 'Assertion failed' in t:
            found.append(Finding('e', 'e.assertion', None, 'the script in one run: %s' % first_line(t, 'Assertion failed')))
    if rc != 0:
        found.append(Finding(name, 'h.one-run-failed', None, 'the script in one run fails where each step passed: %s'
                             % first_line(rec.get('err', ''), 'tarvic-host:')))
        return found
    if one is None or many is None:
        return found
    for l in LISTINGS:
        a, b = many.get(l, ''), one.get(l, '')
        if sorted(a.split('\n')) != sorted(b.split('\n')):
            found.append(Finding(name, 'h.listing', None, 'in one run, %s lists otherwise: %s' % (l, short_diff(a, b))))
            return found
    for l in LISTINGS:
        a, b = many.get(l, ''), one.get(l, '')
        if a != b:
            found.append(Finding(name, 'h.order', None, 'in one run, %s lists the same lines in another order: %s'
                                 % (l, ' | '.join(x.strip()[:60] for x in b.split('\n') if x.strip())[:400])))
            return found
    if rec.get('file_one') and rec.get('file_many') and rec['file_one'] != rec['file_many']:
        found.append(Finding(name, 'h.bytes', None, 'in one run, the saved file differs: %s' % rec.get('diff', '')))
    return found


# The commands that print what they were asked for: an output lost on a full disk is theirs.
PRINTING = {'netlist', 'result', 'network', 'enmf', 'report', 'open', 'nmf'}


# The commands that take a project's lock (and so may make, write and remove its lock file).
LOCKING = {'analyze', 'design', 'report', 'netlist'}


def command_allowed(rec, change):
    """Whether a command was asked to change a project's file: `analyze` saves its project with
    its solution, `save P P` saves the project onto itself."""
    args = rec.get('args', [])
    why = change.get('protected') or ''
    if args[:1] == ['analyze'] and why.startswith("the project's"):
        return True
    if args[:1] and args[0] in LOCKING and why == "the project's: p.tvproj.lock":
        return True  # its own lock
    if args[:1] == ['save'] and rec.get('save_onto_itself') and why == "the project's: p.tvproj":
        return True
    return False


# A command's line that says it saved or wrote an output, and the output it names.
SUCCESS_LINE = re.compile(r'^(?:project saved|picture): (.+)$', re.M)


def success_findings(v, rec):
    """g: a line that says an output was saved or written is printed only for what was done:
    the output it names is there after the command, and a command that exits non-zero says it
    saved nothing (but an analysis, whose run's own errors fail it after its project was saved
    with the run's results, and says so)."""
    rc, args = rec.get('rc'), rec.get('args', [])
    after = rec.get('outputs_after') or {}
    for m in SUCCESS_LINE.finditer(v.out):
        said = m.group(1).strip()
        if after.get(said) is False:
            return [v.finding('g', 'g.claimed', 'it says "%s", and %s is not there' % (m.group(0), said))]
        if isinstance(rc, int) and 0 < rc < 128 and m.group(0).startswith('project saved') and \
                args[:1] != ['analyze']:
            return [v.finding('g', 'g.claimed', 'it says "%s", and exits %s: %s' % (
                m.group(0), rc, first_line(v.err, 'tarvic-host:') or v.err.strip()[:200]))]
    return []


def rule_g(rec, tables, prev):
    """g: a command outside `design` never changes a file it read or a project's file unless it
    was asked to save that project, a command whose output was not written whole exits
    non-zero, and one that fails never says it saved."""
    v = StepView(dict(rec, step=rec.get('step')), tables, prev)
    found = rule_e(v)
    if any(x.check in ('e.hang', 'e.crash') for x in found):
        return found
    for c in rec.get('changed', []):
        if c.get('protected') and not command_allowed(rec, c):
            found.append(v.finding('g', 'g.changed-file', '%s %s (%s), exit %s' % (
                c['path'], 'is gone' if c.get('gone') else 'changed', c['protected'], rec.get('rc'))))
            break
    if rec.get('rc') == 0:
        args = rec.get('args', [])
        if '/dev/full' in rec.get('outputs', []) and (rec.get('stdout_to') != '/dev/full' or args[:1] and args[0] in PRINTING):
            found.append(v.finding('g', 'g.not-whole', 'its output went to a full disk, and it exits 0'))
        else:
            for o, there in sorted((rec.get('outputs_after') or {}).items()):
                if not there and o != rec.get('stdout_to'):
                    found.append(v.finding('g', 'g.not-whole', 'exit 0, and its output %s was not written' % o))
                    break
    found += success_findings(v, rec)
    return found


def rule_e_whole(rec, tables, prev):
    """e over the session: the whole script in one run ends without a crash, a hang, an
    assertion or a sanitizer's report."""
    v = StepView(rec, tables, prev)
    found = rule_e(v)
    for x in found:
        x.text = 'the script in one run, its undo, redo and clipboard among it: ' + x.text
        x.step = '(whole-run)'
    return found


def rule_whole_run(rec, tables, prev):
    """The script in one run: e over the session, and i (what a redo redoes)."""
    return rule_e_whole(rec, tables, prev) + rule_i(rec, tables, prev)


RECORD_RULES = {'one-run': rule_h, 'command': rule_g, 'whole-run': rule_whole_run}


class StepView:
    """One step's record as the rules read it: its words, its outcome, the listings around it."""

    def __init__(self, rec, tables, prev=None):
        self.rec, self.tables, self.prev = rec, tables, prev
        self.step = rec.get('step')
        self.out, self.err = rec.get('out', '') or '', rec.get('err', '') or ''
        self.rc = rec.get('rc')
        words = step_words(self.step) if self.step is not None else []
        self.refused = words[:1] == ['refused']
        self.inner = words[1:] if self.refused else words
        self.name = self.inner[0] if self.inner else ''
        self.before, self.after = rec.get('before'), rec.get('after')
        self.taken = self.rc == 0 if not self.refused else self.rc != 0  # the inner step was taken
        self.dialogs = tables.get('dialog_steps', [])

    def finding(self, rule, check, text, step=Ellipsis):
        return Finding(rule, check, self.step if step is Ellipsis else step, text)


def rule_e(v):
    """e: no crash, no hang, no assertion, no sanitizer report."""
    rec, found = v.rec, []
    texts = [v.out, v.err] + [(rec.get('refused_run') or {}).get('err', '')]
    if v.rc == 'hang' or (rec.get('refused_run') or {}).get('rc') == 'hang':
        found.append(v.finding('e', 'e.hang', 'the host did not end within the hang guard'))
    elif isinstance(v.rc, int) and (v.rc < 0 or v.rc >= 128):
        found.append(v.finding('e', 'e.crash', 'the host ended with status %s' % v.rc))
    for t in texts:
        if 'Assertion failed' in t:
            found.append(v.finding('e', 'e.assertion', 'an assertion failed: %s' % first_line(t, 'Assertion failed')))
        for s in SANITIZER_WORDS[1:]:
            if s in t:
                found.append(v.finding('e', 'e.sanitizer', 'a sanitizer report: %s' % first_line(t, s)))
                break
    return found


def rule_d(v):
    """d: the design reopened (the listings before this step were read from the file the step
    before saved) is the design the step before left, and saves byte for byte. (A finding of
    the round trip is the step's before it, whose save reopens otherwise.)"""
    rec, prev, found = v.rec, v.prev, []
    if prev is not None and prev.get('after') is not None and rec.get('before') is not None:
        for l in LISTINGS:
            a, b = prev['after'].get(l, ''), rec['before'].get(l, '')
            if sorted(a.split('\n')) != sorted(b.split('\n')):
                found.append(v.finding('d', 'd.listing', 'reopened, %s lists otherwise: %s' % (l, short_diff(a, b)),
                                       prev.get('step')))
                break
        if rec.get('file_before') and rec.get('file_prior') and rec['file_before'] != rec['file_prior']:
            found.append(v.finding('d', 'd.bytes', 'saved again, the file differs: %s' % rec.get('diff', ''),
                                   prev.get('step')))
    return found


def rule_listing_refused(v):
    """A listing after the step that fails: c when the step's design cannot be listed, d when
    the reopened one cannot. A netlist refused with its reason is no breach (a design may hold
    what no netlist can say, such as a template field naming a pin that has no net)."""
    failed_listing = v.rec.get('failed_listing')
    if failed_listing is None or failed_listing.split()[0] == 'nport-netlist':
        return []
    if v.rec.get('fail_line', 0) > v.rec.get('line', 0):
        return [v.finding('c', 'c.listing-refused', 'taken, and then `%s` fails: %s'
                          % (failed_listing.split()[0], first_line(v.err, 'tarvic-host:')))]
    return [v.finding('d', 'd.reopen-refused', 'reopened, `%s` fails: %s'
                      % (failed_listing.split()[0], first_line(v.err, 'tarvic-host:')),
                      v.prev.get('step') if v.prev is not None else Ellipsis)]


def rule_a(v):
    """a: a step fails if and only if it posted an error, its member answered a non-zero code,
    or it changed nothing of what it named; a failed step leaves the design as it was."""
    rec, tables, found = v.rec, v.tables, []
    rc, out, err, name, inner, before, after = v.rc, v.out, v.err, v.name, v.inner, v.before, v.after

    def f(rule, check, text):
        found.append(v.finding(rule, check, text))

    # (a warning is no error; an assertion or a sanitizer's report is rule e's)
    posted = [l for l in err.split('\n') if l.strip() and not l.startswith('tarvic-host: s.txt:')
              and 'warning' not in l.lower() and not any(x in l for x in SANITIZER_WORDS)]
    codes = [int(c) for c in re.findall(r'^\w[\w.]*: code (-?\d+)', out, re.M)]
    problems = [l.strip() for l in out.split('\n') if re.match(r'\s*problem: ', l)]
    if rc == 0 and not v.refused:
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
            name not in QUERY_STEPS and name not in v.dialogs and name != 'automation'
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
    if isinstance(rc, int) and rc != 0 and not v.refused:
        if not re.search(r'^tarvic-host: s\.txt:%d: (?!warning: ).' % rec.get('line', 0), err, re.M):
            f('a', 'a.no-message', 'failed without a message naming its line: %s' % err.strip()[:200])
        if rec.get('file_after') != rec.get('file_prior'):
            f('a', 'a.failed-saved', 'failed, and the project file changed')
    # A failed step leaves the design as it was.
    left = None
    if v.refused and rc == 0:
        left = after
    elif not v.refused and isinstance(rc, int) and rc != 0 and rec.get('refused_run'):
        rr = rec['refused_run']
        if rr.get('rc') == 0:
            left = rr.get('after')
    if left is not None and before is not None:
        for l in LISTINGS:
            if sorted(before.get(l, '').split('\n')) != sorted(left.get(l, '').split('\n')):
                f('a', 'a.failed-changed', 'failed, and %s lists otherwise: %s'
                  % (l, short_diff(before.get(l, ''), left.get(l, ''))))
                break
    return found


def rule_b(v):
    """b: only what was named changes; a dialog step with no action before OK or Finish
    changes nothing."""
    rec, tables, found = v.rec, v.tables, []
    before, after, name, inner = v.before, v.after, v.name, v.inner
    if not (v.taken and not v.refused and before is not None and after is not None):
        return found
    if name in v.dialogs and name not in MAKING_DIALOG_STEPS and dialog_untouched(inner, tables):
        for l in LISTINGS:
            if sorted(before.get(l, '').split('\n')) != sorted(after.get(l, '').split('\n')):
                found.append(v.finding('b', 'b.untouched-dialog', 'a dialog left as it opened changed %s: %s'
                                       % (l, short_diff(before.get(l, ''), after.get(l, '')))))
                return found
        if rec.get('file_before') and rec.get('file_after') and rec['file_before'] != rec['file_after']:
            found.append(v.finding('b', 'b.untouched-dialog', 'a dialog left as it opened changed the saved file'))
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
                if key.split('#')[0].lower() in named or named & item_names(ib.get(key, ''), ia.get(key, '')) or \
                        key.split('#')[0] in inner[1:] or own_nport_block(key, ib.get(key, ''), named):
                    continue
                found.append(v.finding('b', 'b.unnamed-changed', "%s: item '%s', which the step does not name, changed: %s"
                                       % (l, key, short_diff(ib.get(key, ''), ia.get(key, '') or '(gone)'))))
    return found


def rule_b_read_only(v):
    """b: a step that only lists or asks (marked [asks] in the host's step table), and each
    listing, changes nothing: a save right after it stores what a save right before it did."""
    rec, found = v.rec, []
    if v.rc != 0 or v.step is None:
        return found
    asking = v.tables.get('asking_steps')
    if asking is None:  # a transcript recorded before the table told them
        asking = QUERY_STEPS - set(v.tables.get('host_setup_steps', ())) - {'install-server', 'library-folders'}
    name = 'refused' if v.refused else v.name
    if name in asking and rec.get('file_step') and rec.get('file_before') and rec['file_step'] != rec['file_before']:
        found.append(v.finding('b', 'b.read-only', 'a step that only lists or asks changed what a save stores: %s'
                               % one_line(rec.get('step_change', ''))))
    if rec.get('file_step') and rec.get('file_after') and rec['file_step'] != rec['file_after']:
        listing = rec.get('changed_by_listing')
        design = quote(rec.get('after_design') or rec.get('design') or '')
        found.append(v.finding('b', 'b.read-only', 'the listing `%s` changed what a save stores: %s'
                               % (listing or '(one of the listings)', one_line(rec.get('listing_change', ''))),
                               '%s %s' % (listing, design) if listing else '(listings)'))
    return found


def one_line(diff):
    """A file diff's changed lines on one line."""
    return ' '.join(l.strip()[:160] for l in diff.split('\n') if l[:1] in '+-' and not l.startswith(('+++', '---')))[:400]


def rule_c(v):
    """c: the netlist says what the design says; each name and port number is one item's."""
    if v.after is None:
        return []
    found = []
    netlist = v.after.get('nport-netlist', '')
    for rule, check, text in netlist_findings(netlist, v.after.get('sources', ''),
                                              v.tables, v.err + v.out, v.step, v.rec.get('pins')):
        found.append(v.finding(rule, check, text))
    # (what the design held before the step is told by the step that made it)
    held = {(c, k) for c, t, k in netlist_names_findings((v.before or {}).get('nport-netlist', ''))}
    for check, text, key in netlist_names_findings(netlist):
        if (check, key) not in held:
            found.append(v.finding('c', check, text))
    # the components' IDs in the saved file: one component's each (the step that made the
    # second tells it)
    ids = [i.lower() for i in v.rec.get('ids') or []]
    twice = sorted({i for i in ids if ids.count(i) > 1})
    before_ids = [i.lower() for i in (v.prev or {}).get('ids') or []]
    twice = [i for i in twice if before_ids.count(i) < 2]
    if twice:
        found.append(v.finding('c', 'c.duplicate-name', 'two components with the ID %s in the saved file' % twice[0]))
    return found


def check_step(rec, tables, prev=None):
    """The rules over one record: a list of Findings."""
    kind = rec.get('kind')
    if kind in RECORD_RULES:
        return RECORD_RULES[kind](rec, tables, prev)
    v = StepView(rec, tables, prev)
    found = rule_e(v)
    if prev is not None and rec.get('fail_line') is not None and rec.get('fail_line') < rec.get('line', 0):
        # the run failed before the step, reopening what the step before saved: its finding
        for x in found:
            x.step = prev.get('step')
    if any(x.check in ('e.hang', 'e.crash') for x in found):
        return found
    found += rule_d(v)
    if v.step is None:
        return found
    refused = rule_listing_refused(v)
    if refused or rec.get('failed_listing') is not None:
        return found + refused
    found += rule_a(v)
    found += rule_b(v)
    found += rule_b_read_only(v)
    found += rule_c(v)
    found += table_names_findings(v)
    found += rule_f(v)
    found += rule_g_step(v)
    return found


def rule_g_step(v):
    """g for a design step: it never writes over a file the design names (its N-port data, its
    library, its include), whatever it was asked to write."""
    changed = v.rec.get('named_changed') or []
    if changed:
        return [v.finding('g', 'g.changed-file', '%s changed (a file the design names), exit %s'
                          % (', '.join(changed), v.rc))]
    return []


def own_nport_block(key, text, named):
    """Whether a listed N-port data block is a named component's own: the block linked to an
    N-port component is named after the component's definition and the component
    ('<definition>_<component>'), and comes, goes and is renamed with it."""
    if not (text or '').startswith('NportData '):
        return False
    low = key.split('#')[0].lower()
    return any(len(low) > len(n) + 1 and low.endswith('_' + n) for n in named)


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


# Steps whose change is to the design their third word names (the first is the one they copy
# or place), and steps that change no design's history (the project's materials, new designs).
CHANGING_ANOTHER = {'paste': 2, 'paste-keep': 2, 'place-instance': 2, 'sub-design': 2}
NO_DESIGN_CHANGE = {'new-design', 'copy-instance', 'rename-design', 'material-add', 'material-remove',
                    'material-set', 'replay'}


def history_step(words):
    """'undo' or 'redo' of a step that takes the design's history back or forth (the step or its
    scripting member), else None."""
    if words[:1] in (['undo'], ['redo']):
        return words[0]
    if words[:1] == ['automation'] and len(words) >= 3 and words[2].split('.')[-1].lower() in ('undo', 'redo'):
        return words[2].split('.')[-1].lower()
    return None


def rule_i(rec, tables, prev):
    """i: a redo redoes only what the last change left undone. In the script played in one run,
    once a step changed a design (a step that changes what it names, or one whose own run
    changed the saved project) after an undo, a later redo of that design with no undo in
    between has nothing to redo: it is refused (and the run ends there), never played over the
    change."""
    rc = rec.get('rc')
    if not isinstance(rc, int) or rc < 0 or rc >= 128:
        return []
    script = rec.get('script') or []
    changed = rec.get('changed') or []
    m = re.search(r'o\.txt:(\d+):', rec.get('err', '') or '')
    if rc != 0 and not m:
        return []
    end = int(m.group(1)) if rc != 0 else len(script) + 1
    undone, by = {}, {}  # design -> 'undone' after a taken undo, 'changed' after a change following it
    found = []
    for i, step in enumerate(script[:end]):
        words = step_words(step)
        refused = words[:1] == ['refused']
        inner = words[1:] if refused else words
        # Before the line the run ended at a step did what it says; at that line it did not (a
        # refused step's own step was taken there).
        if refused == (i + 1 < end) or len(inner) < 2:
            continue
        name, design = inner[0], inner[1]
        which = history_step(inner)
        if which == 'undo':
            undone[design] = 'undone'
        elif which == 'redo':
            if undone.get(design) == 'changed':
                found.append(Finding('i', 'i.redo-over-change', step,
                                     'the script in one run: the redo was taken after "%s" changed the design an '
                                     'undo had taken back, with no undo between: it played an undone command over '
                                     'that change' % by[design]))
                undone.pop(design)
        elif name not in NO_DESIGN_CHANGE and (name in tables.get('changing_steps', []) or
                                                (i < len(changed) and changed[i]) or
                                                name in ('tree-cut', 'tree-paste')):
            at = CHANGING_ANOTHER.get(name, 1)
            target = inner[at] if len(inner) > at else design
            if undone.get(target):
                undone[target], by[target] = 'changed', ' '.join(inner)[:80]
    return found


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


