"""The random design scripts' shared vocabulary: the fixture, the listings a run prints and
how a transcript splits them into items, the words of a step, the kinds of values."""
import os
import re
import shlex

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
# Steps drawn more often than the rest (extra draws): those that set a field's value, and the
# one that answers its box (an answer kept for a later step is seen only when two meet).
WEIGHTS = {'automation': 4, 'source-set': 3, 'component-prop': 2, 'schematic-edit': 2, 'setup-wizard-edit': 2,
           'block-item-edit': 2, 'port-item-delete': 6, 'place-source': 1, 'schematic-place': 1, 'edit-options': 1, 'port-impedance': 1}
# Steps left out of random scripts: a server installed (a host's set-up, not a design's), a save
# (the runner saves after each step; saves to other files are commands of their own).
SKIPPED_STEPS = {'install-server', 'save'}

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
    "place-component LowNoiseAmp R2 'R@ID %0 %1 50' 1=out 2=0",
    "add-nport-data LowNoiseAmp NP data/load.s2p 1",
    "add-envelope LowNoiseAmp Env 1GHz 5 1us 1ns 5MHz bdf2 'Pin=LIN 0 5 1'",
    # a second design, its instance under the first: the steps that join two draw both
    "new-design Filter",
    "sub-design Filter LowNoiseAmp",
    "save",
]
# Steps that join two designs: one placed under or in another, components pasted from one
# to another. Their D and PARENT/TO are drawn from all the project's designs.
JOINING_STEPS = ('sub-design', 'place-instance', 'paste', 'paste-keep')
# What a failed assertion and the sanitizers print.
SANITIZER_WORDS = ('Assertion failed', 'AddressSanitizer', 'LeakSanitizer', 'runtime error:', 'UndefinedBehaviorSanitizer')
MARK_NAME = 'ZzRuleMark'
# A script's line that runs a command outside `design` (its words after the mark).
COMMAND_MARK = '$ '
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


def fold_expression(tokens, leaf, sign, binary):
    """Reads tokens of an expression (+ - * / and parentheses) by the usual precedence, each
    operand through leaf(token), a sign through sign(op, x), each operation through
    binary(op, x, y); the result, or ValueError where the tokens are no expression."""
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else None

    def primary():
        tok = peek()
        if tok is None:
            raise ValueError
        pos[0] += 1
        if tok == '(':
            x = add()
            if peek() != ')':
                raise ValueError
            pos[0] += 1
            return x
        if tok in ('-', '+'):
            return sign(tok, primary())
        return leaf(tok)

    def term(inner, ops):
        def read():
            x = inner()
            while peek() in ops:
                op = peek()
                pos[0] += 1
                x = binary(op, x, inner())
            return x
        return read

    mul = term(primary, ('*', '/'))
    add = term(mul, ('+', '-'))
    x = add()
    if pos[0] != len(tokens):
        raise ValueError
    return x


def expression_kind(text):
    """The kind a constant expression reads as: a kind, None (a bare number), '?' (a name
    or a form the checker does not know), or 'mixed' (a product of kinds)."""
    t = text.strip()
    if not t or not re.fullmatch(r'[\w\s.+\-*/()]+', t):
        return '?'
    tokens = re.findall(r'\d+\.?\d*(?:[eE][+-]?\d+)?[A-Za-z_]\w*|\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+\w*|[A-Za-z_]\w*|[-+*/()]', t)
    if ''.join(tokens) != re.sub(r'\s+', '', t):
        return '?'

    def leaf(tok):
        m = NUMBER.fullmatch(tok)
        return literal_kind(m.group(3)) if m else '?'  # else a name

    def binary(op, k, r):
        if k == '?' or r == '?':
            return '?'
        if op in ('*', '/'):
            if r is None:
                return k
            return r if k is None and op == '*' else 'mixed'
        if k is None:
            return r
        return k if r is None or r == k else 'mixed'

    try:
        return fold_expression(tokens, leaf, lambda op, k: k, binary)
    except (ValueError, TypeError):
        return '?'


# ---------------------------------------------------------------------------------------
# The listings of a run's output: markers split it.

def mark(i):
    return '%s%d' % (MARK_NAME, i)


def quote(word):
    """A word of a step as the host reads it back."""
    if word and re.fullmatch(r"[^\s'#]+", word):
        return word
    return "'" + word.replace("'", "''") + "'"


def listing_steps(design, first_mark):
    out = []
    d = quote(design)
    for n, l in enumerate(LISTINGS):
        out.append('check-name %s %s' % (d, mark(first_mark + n)))
        out.append('%s %s' % (l, d))
    out.append('check-name %s %s' % (d, mark(first_mark + len(LISTINGS))))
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
    # the components of the saved file (a template's instance line may name them otherwise)
    for comp in sorted((rec or {}).get('pins') or {}):
        if comp not in st['components'] and comp not in st['ports']:
            st['components'].append(comp)
    return st


