"""The generator of random design scripts: pools of right and wrong texts, and a step at a
time drawn from the host's tables (its steps and their words, the fields of a known kind, the
dialogs' controls) and the design's items."""
import os
import re

from script_rules_common import *  # noqa: F401,F403
from script_rules_checks import table_rule, value_fields
from script_rules_runner import OUTPUT_NAMES

# ---------------------------------------------------------------------------------------
# The generator: a step at a time, from the host's lists and the design's items.

CONTROL_TEXTS = ['x\x0b' + INJECTED + ' a b 1', 'x\x0c' + INJECTED + ' a b 1', 'x\x1e' + INJECTED + ' a b 1',
                 'x\u2028' + INJECTED + ' a b 1', 'x\x85' + INJECTED + ' a b 1', 'x\r' + INJECTED + ' a b 1',
                 'x\x00y', 'x\x7f' + INJECTED]
ODD_NUMBERS = ['', 'nan', 'inf', '1e400', '0x10', '3,5', '-1', '0', 'x']
FREE_WORDS = ('tline', 'MSTRL', 'defaultinterfaceport')
MODULATIONS = ['GSM', 'QAM', 'WCDMA', 'AMSIN', 'FMWAVE', 'SQUARE', 'Nosuch']
FILTERS = ['Butterworth', 'Gaussian', 'Nosuch']


# The sanitizer's mix: extra draws of what frees and reuses.
SANITIZER_WEIGHTS = {'undo': 6, 'redo': 6, 'paste': 3, 'paste-keep': 3, 'tree-copy': 2, 'tree-paste': 3,
                     'design-variable': 4, 'automation': 6, 'source-set': 4}
# The steps that read the whole design, drawn after a run of undo and redo: what the history
# gave back is read there.
READING_STEPS = ['nport-netlist', 'nport-netlist', 'sources', 'list', 'setup-list', 'ports', 'tree']
# The deletes of ports and tree items, drawn in runs: a box one of them asked or did not ask
# must not answer the next one's.
DELETE_STEPS = ['port-item-delete', 'port-item-delete', 'port-item-delete', 'source-item-delete', 'tree-delete',
                'remove-port', 'source-remove', 'schematic-delete']
# The names a variable step draws (those the fixture holds among them).
VARIABLE_NAMES = ['x', 'x', 'v1', 'v2', 'w', 'nosuch']
PLAIN_VALUES = ['2*2', '3', '0.5', '1+1', '5', '1e-3']
# The words of a step that set a setup's choice field (value-kinds: "Choice=HB|OSC").
CHOICE_WORDS = {'METHOD': 'method', 'REFINE': 'auto-refine-solution', 'SSANALYSIS': 'steady-state-analysis',
                'ENVMETHOD': 'envelope-method'}
REPORT_QUANTITIES = ['S(Port2,Port1)', 'S(Port1,Port1)', 'F', 'V(out)', 'NF(Port2)', 'DB(S(2,1))', 'nosuch(',
                     '', 'x']


class Generator:
    def __init__(self, rng, tables, work):
        self.r = rng
        self.t = tables
        self.work = work
        self.fields = value_fields(tables)
        self.options = [(row[1], row[2].lower()) for row in tables.get('kinds', []) if row[0] == 'option' and len(row) >= 3]
        self.port_props = [(row[1], row[2].lower()) for row in tables.get('kinds', []) if row[0] == 'port' and len(row) >= 3]
        # {field: [word...]} of the setups' choice fields
        self.choices = {row[2]: row[3][len('Choice='):].split('|') for row in tables.get('kinds', [])
                        if row[0] == 'setup' and len(row) >= 4 and row[3].startswith('Choice=')}
        self.models = {}
        for row in tables.get('kinds', []):
            if row[0] == 'source' and len(row) >= 5:
                self.models.setdefault(row[4], set()).add(row[1])
        self.models = {k: sorted(v) for k, v in self.models.items()}
        self.counter = 0
        self.kind = None
        self.command_share = float(os.environ.get('SCRIPT_RULES_COMMANDS', '0.12'))
        # 'sanitizer': undo, redo, paste and variable edits drawn often (what frees and reuses)
        self.mix = os.environ.get('SCRIPT_RULES_MIX', '')
        self.variables = set()  # the variables the script's members and steps set, by name
        # The steps drawn ahead, each drawn when its turn comes (on the design as it is then):
        # the rest of a run of undo and redo, or of deletes.
        self.ahead = []
        self.fresh = None  # a variable the step before set: the step's first value word draws it mostly
        self.just_set = None
        self.used = False  # whether the step being drawn took a variable as a value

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
        fresh, self.fresh = self.fresh, None
        if (fresh and self.chance(0.8)) or (self.variables and self.chance(0.5 if self.mix == 'sanitizer' else 0.3)):
            # a variable the script set (undo and redo free and make it again), alone or in an
            # expression
            v = fresh or self.pick(sorted(self.variables))
            self.used = True
            return v if self.chance(0.7) else self.pick(['2*%s' % v, '(%s)' % v, '%s+1' % v])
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
        elif kind == 'data':
            pool = its['blocks']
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

    def ui_scripts(self, step, so_far=()):
        """0 to 3 actions on the controls of the dialogs the step plays (on the item it names,
        where the step played them before), then OK, Finish or Cancel; a button that opens a
        further dialog gets a script of its own."""
        known = self.t.get('step_dialogs', {})
        item = '%s %s' % (step, step_words(so_far[1])[0].lower() if len(so_far) > 1 and step_words(so_far[1]) else '')
        dialogs = known.get(item) if item in known and self.chance(0.8) else known.get(step, [])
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
            # (an answer word is given mostly: a step that may ask is drawn answered)
            if optional and self.chance(0.15 if w == 'yes|no' else 0.4):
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
            # a step that joins two designs (one placed in or pasted to another) draws both
            # from the project's designs, the fixture's own in either place
            if step in JOINING_STEPS and len(st.get('designs') or []) > 1 and self.chance(0.6):
                return [quote(self.pick(st['designs']))]
            if self.chance(0.93):
                return [st['design']]
            return [self.pick(['NoSuch', st['design'].lower(), self.free_name()])]
        if w == 'yes|no':
            # the answer to a box the step may or may not show; in a run of deletes, mostly the
            # other answer than the delete before gave
            before = getattr(self, 'answer', None)
            self.answer = ('no' if before == 'yes' else 'yes') if before and self.chance(0.7) else self.pick(['yes', 'no'])
            return [self.answer]
        if '|' in w:
            alts = w.split('|')
            return [self.pick(alts) if self.chance(0.9) else self.pick(['x', alts[0].upper(), ''])]
        if w == 'UISCRIPT':
            return self.ui_scripts(step, so_far)
        if w in ('PORT',):
            return [quote(self.existing('port'))]
        if w == 'SOURCE':
            return [quote(self.new_name() if step == 'port-source' else self.existing('source'))]
        if w == 'SETUP':
            return [quote(self.existing('setup'))]
        if w in ('COMPONENT', 'ID', 'INSTANCE') and not adding:
            return [quote(self.existing('component'))]
        if w in ('PROPERTY',) or (w == 'NAME' and step == 'component-prop'):
            return [self.property_for(so_far)]
        if w == 'NAME' and step == 'design-variable':
            var = self.pick(VARIABLE_NAMES) if self.chance(0.8) else self.new_name()
            self.set_variable(var)
            return [quote(var)]
        if w in ('NAME', 'OLD', 'BLOCK', 'ID', 'INSTANCE', 'COMPONENT'):
            if adding:
                return [quote(self.new_name())]
            group = self.t.get('step_groups', {}).get(step, '')
            kinds = {'Analysis setups': 'setup', 'Data blocks': 'data', 'Ports': 'port', 'Sources': 'source'}
            if group in kinds and self.chance(0.8) and (step.startswith('edit-') or group in ('Ports', 'Sources')):
                # an item of the step's own group, mostly
                return [quote(self.existing(kinds[group]))]
            return [quote(self.existing('block' if step in ('rename', 'remove', 'block-item-edit') or
                                        step.startswith('edit-') else None))]
        if w in ('NEW', 'NEWNAME', 'BASENAME', 'OWNER', 'TITLE', 'TUNER'):
            return [quote(self.new_name())]
        if w == 'MODEL':
            pool = self.models.get('port' if step == 'port-add-source' else 'component', []) or ['vdc']
            m = self.pick(pool) if self.chance(0.9) else 'nosuchmodel'
            self._model = m
            return [m]
        if w in ('DEFINITION', 'DEF'):
            return [self.pick(list(FREE_WORDS) + self.models.get('component', ['vdc']))]
        if w in ('TEXT', 'VALUE') and self.kind == 'name':
            return [quote(self.pick(['1', '2', '3']) if so_far and so_far[-1] == 'pnum' else
                          self.existing('component') if self.chance(0.7) else self.free_name())]
        if w == 'VALUE' and step == 'design-variable':
            return [quote(self.variable_value())]
        if w in ('TEXT', 'VALUE', 'REAL', 'IMAG', 'TONE', 'START', 'STOP', 'STEP', 'TEMPERATURE', 'TRIMTOL',
                 'MODBW', 'PERCENT', 'NUMBER'):
            kind = self.kind
            if kind is None:
                kind = {'TONE': 'frequency', 'START': 'frequency', 'STOP': 'time' if 'transient' in step else 'frequency',
                        'STEP': 'time', 'TEMPERATURE': 'temperature', 'REAL': 'resistance', 'IMAG': 'resistance'}.get(w)
                if step.endswith('temperature') and w == 'VALUE':
                    kind = 'temperature'
            rule = table_rule(self.t, step, w)
            if rule and rule.get('names') in ('no', 'constant') and self.chance(0.7):
                # what value-kinds says the field takes: a number of its kind, or an expression
                # of numbers where it takes one (else any value, which it may refuse)
                v = self.pick(RIGHT.get(kind) or PLAIN_VALUES)
                if rule['names'] == 'constant' and self.chance(0.5):
                    v = self.pick(['(%s)' % v, '2*%s' % v, '%s+0' % v, '(%s)/2' % v])
                return [quote(v)]
            return [quote(self.value(kind))]
        if w in ('TONES', 'OSCTONES', 'DRIVENTONES'):
            return [quote(self.tones())]
        if w in CHOICE_WORDS and self.choices.get(CHOICE_WORDS[w]) and self.chance(0.85):
            # mostly a word the field's page offers, in any letter case now and then
            c = self.pick(self.choices[CHOICE_WORDS[w]])
            return [quote(self.pick([c, c, c.lower(), c.upper()]))]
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
        if w == 'SETTING':
            return [self.setting()]
        if w == 'FILTER':
            return [self.pick(FILTERS)]
        if w == 'PROGID':
            return ['BrevixKrelt.KreltScriptInterface']
        if w == 'STEP':
            return []
        if w == 'C':
            return [quote(self.existing('component'))]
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
        # A name or a number another item holds: the ID of a component, a port's number.
        if self.chance(0.35):
            self.kind = 'name'
            return self.pick(['ID', 'ID', 'pnum'] if target in self.state['ports'] else ['ID'])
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
        if self.chance(0.45 if self.mix == 'sanitizer' else 0.1):
            var = self.pick(VARIABLE_NAMES)
            value = self.variable_value()
            self.set_variable(var)
            return 'automation %s SetVariableValue %s %s' % (d, var, quote(value))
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

    def output(self):
        return self.pick(OUTPUT_NAMES) if self.chance(0.8) else 'out/new-%d.txt' % self.r.randint(1, 99)

    def setting(self):
        """A report's setting: its type, domain, axes (a quantity, none, a wrong one), items."""
        q = lambda: self.pick(REPORT_QUANTITIES)
        return quote(self.pick([
            'type=%s' % self.pick(['Standard', 'Eye Diagram', 'Constellation', 'Load Pull', 'Nosuch', '']),
            'domain=%s' % self.pick(['0', '1', '2', '3', '-1', '99', 'x', '']),
            'x=%s' % q(), 'y=%s' % q(), 'y=%s' % q(), 'z=%s' % q(), '3d', 'item.%d=%s' % (self.r.randint(0, 3), q()),
            'unit.%d=%s' % (self.r.randint(0, 2), self.pick(['dB', 'GHz', 'deg', 'x', ''])),
            'page.%d=%s' % (self.r.randint(0, 2), self.pick(['0', '1', 'x'])),
            'flag.0.%d=%d' % (self.r.randint(0, 3), self.r.randint(0, 1)),
            'names.0.%d=%s' % (self.r.randint(0, 3), self.pick(['Port1,Port2', 'x', ''])),
        ]))

    def command(self):
        """A command outside `design` (see Runner.command): the files it reads and writes drawn
        from the project's own, links to them, new ones and a full disk. Now and then two at
        once on the project (the second reads no script of its own)."""
        text = COMMAND_MARK + self.command_text()
        if self.chance(0.15):
            text += ' & ' + self.command_text(second=True)
        return text

    def command_text(self, second=False):
        st = self.state
        d = st['design'] if self.chance(0.9) else 'NoSuch'
        setup = self.pick(st['setups']) if st['setups'] and self.chance(0.85) else self.pick(['NoSuch', 'LinearFrequency'])
        project = 'p.tvproj' if self.chance(0.85) else self.pick(['out/project.tvproj', 'nosuch.tvproj'])
        out = self.output()
        # (what a command prints goes where the runner opens it: a new file or a full disk)
        printed = '>' + self.pick(['/dev/full', 'out/stdout.txt', 'out/new-%d.txt' % self.r.randint(1, 9)])
        stdout = [] if self.chance(0.6) else [printed]
        result_file = self.pick(['p.results/LowNoiseAmp.sol', 'out/solution.sol', 'data/packed.txt', 'data/two.s2p',
                                 'p.tvproj', 'nosuch.sol'])
        job = self.pick(self.t.get('jobs') or ['linear-network.job'])
        forms = [
            lambda: ['save', project, out],
            lambda: ['save', project, project],
            lambda: ['netlist', project, d] + ([setup] if self.chance(0.5) else []) + stdout,
            lambda: ['netlist', '--each', '<<', out, self.pick(['out/err.txt', out, 'p.tvproj']), project, d] +
                    ([setup] if self.chance(0.5) else []),
            lambda: ['report', project, d, setup] + ([self.pick(REPORT_QUANTITIES)] if self.chance(0.5) else []) +
                    (['--svg', self.pick(['out', 'a folder', out])] if self.chance(0.6) else []) + stdout,
            lambda: ['result', result_file] + stdout,
            lambda: ['result', result_file, '--export-enmf', self.pick(['LNA1', 'HB1', 'x']), '--nmf', out],
            lambda: ['network', result_file] + stdout,
            lambda: ['network', 'pack', result_file, printed],
            lambda: ['enmf', result_file, '--nmf', out],
            lambda: ['analyze', project, d, setup, '--engine-script', 'jobs/' + job],
            lambda: ['analyze', project, d, setup, '--engine-script', 'jobs/' + job],
            lambda: ['design', project, '<<', 'automation', d, self.pick([
                'ExportNetlist %s %s' % (quote(setup), quote(out)),
                'ExportReport %s %s csv' % (quote(self.pick(['Gain', 'nosuch'])), quote(out)),
                "ExportNMFData '' %s 2e9 %s 0 0.0" % (quote(setup), quote(out)),
                "ExportNetworkData %s '' 0 %s 0 0 50.0 ''" % (quote(setup), quote(out))])],
        ]
        words = self.pick(forms)()
        while second and '<<' in words:
            words = self.pick(forms)()
        return ' '.join(quote(w) if w not in ('<<',) else w for w in words)

    def variable_value(self):
        """A variable's value: mostly a plain number or an expression of numbers (what a field of
        any kind takes through the variable), else any value."""
        return self.pick(PLAIN_VALUES) if self.chance(0.6) else self.value()

    def set_variable(self, var):
        """A variable the step sets: remembered by name; now and then the next step gives it
        as a value."""
        self.variables.add(var)
        self.just_set = var
        if self.chance(0.7 if self.mix == 'sanitizer' else 0.2):
            self.ahead.append(lambda: self.step_text(self.pick(['source-set', 'source-set', 'component-prop',
                                                                'automation'])))

    def history_run(self, name):
        """A run of undo and redo (2 or 3 of the one, mostly followed by as many of the other;
        now and then a step that changes the design between the undos and the redos), then a
        step that reads the design: the steps after the first, drawn ahead."""
        n = self.r.randint(2, 3)
        other = 'redo' if name == 'undo' else 'undo'
        m = self.pick([0, 1, n, n, n]) if name == 'undo' else self.pick([0, 1, 2])
        run = [lambda s=s: '%s %s' % (s, quote(self.state['design'])) for s in [name] * (n - 1) + [other] * m]
        if name == 'undo' and m and self.chance(0.3):
            # a change between the undos and the redos: nothing is left to redo over it
            changing = [s for s in self.t['steps'] if s not in SKIPPED_STEPS and s not in QUERY_STEPS and
                        s not in ('undo', 'redo', 'refused', 'replay')]
            run.insert(n - 1, lambda: self.step_text(self.pick(changing)))
        self.ahead += run
        self.ahead.append(lambda: '%s %s' % (self.pick(READING_STEPS), quote(self.state['design'])))

    def delete_run(self, name):
        """One or two more deletes of ports and items after a delete (mostly of the same step),
        drawn ahead."""
        for _ in range(self.pick([1, 2, 2])):
            self.ahead.append(lambda: self.step_text(name if self.chance(0.8) else self.pick(DELETE_STEPS)))

    def step_text(self, name):
        if name == 'automation':
            return self.automation()
        return ' '.join([name] + self.words(name, self.t['steps'].get(name, [])))

    def followed(self, text):
        """A step that gave a variable as a value is now and then followed by a run of undo
        and redo (what undo frees, redo makes again, and a later step reads)."""
        if self.used and not self.ahead and self.chance(0.6 if self.mix == 'sanitizer' else 0.1):
            self.ahead.append(lambda: 'undo %s' % quote(self.state['design']))
            self.history_run('undo')
        self.used = False
        return text

    def next_step(self, state):
        """A step: from the host's list, with arguments; now and then inside `refused`; now and
        then a command outside `design`. Undo and redo come in runs followed by a step that
        reads the design, and deletes of ports and items in runs."""
        self.state = state
        self.fresh, self.just_set = self.just_set, None
        if self.ahead:
            return self.followed(self.ahead.pop(0)())
        self.answer = None
        if self.chance(self.command_share):
            return self.command()
        # An answer given, now and then followed by the same step on another item answered the
        # other way: an answer its own box did not take must not answer the next one's.
        last, self.last = getattr(self, 'last', None), None
        if last and self.chance(0.4):
            name, item, answer = last
            others = [x for x in self.state['ports'] + self.state['sources'] if x != item]
            if others:
                return '%s %s %s %s' % (name, quote(self.state['design']), quote(self.pick(others)),
                                        'no' if answer == 'yes' else 'yes')
        steps = [s for s in self.t['steps'] if s not in SKIPPED_STEPS and s != 'refused']
        # Steps that change the design come more often than the listings.
        changing = [s for s in steps if s not in QUERY_STEPS]
        # The steps that set values, and the dialogs, come more often still.
        weights = dict(WEIGHTS, **(SANITIZER_WEIGHTS if self.mix == 'sanitizer' else {}))
        # (an edit of an item, drawn once more: what it was not given is what it keeps)
        weighted = changing + [s for s in changing for _ in range(weights.get(s, 1 if s.startswith('edit-') else 0))]
        name = self.pick(weighted) if self.chance(0.92) else self.pick(steps)
        if self.chance(0.05):
            name = self.pick(DELETE_STEPS)  # a run of deletes
        self.used = False
        text = self.step_text(name)
        if name in ('undo', 'redo') and self.chance(0.8 if self.mix == 'sanitizer' else 0.5):
            self.history_run(name)
            return text
        if name in DELETE_STEPS and self.chance(0.8):
            self.delete_run(name)
        if name == 'insert-nport' and not getattr(self, 'server', False) and 'install-server' in self.t['steps']:
            # The linked N-port models are another product's: its server is installed first (a
            # set-up the host keeps), so that the model's dialog opens.
            self.server = True
            self.ahead.insert(0, lambda text=text: text)
            return self.step_text('install-server')
        text = self.followed(text)
        words = step_words(text)
        if len(words) >= 4 and words[-1] in ('yes', 'no') and any('yes|no' in w for w in self.t['steps'].get(name, [])):
            self.last = (name, words[2], words[-1])
        if self.chance(0.12):
            text = 'refused ' + text
        return text


