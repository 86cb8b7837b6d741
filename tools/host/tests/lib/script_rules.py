#!/usr/bin/env python3
"""Random design scripts, checked step by step against the rules every step keeps.

The scripts are built while they run, from what the host lists: its design steps and their
argument words (`help design`), the fields whose values are of a known kind (`value-kinds`),
the items the design holds (its listings) and the controls of each dialog a step plays (the
dialog numbers the step prints, the controls their templates in resources/ give). Each
argument is drawn from pools of right and wrong texts; a step may run inside `refused`.

Each step is its own host run on the project the step before saved:

    listings; save BEFORE; STEP; save STEP; listings; save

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
     nothing (each step runs alone on a copy); a step that only lists or asks ([asks] in
     `help design`), and each listing, changes nothing: a save right after it stores what a
     save right before it did
  c  the netlist says what the design says: a node for every pin, values of their field's
     kind, file names as the design names them, models defined, no line of stored text; each
     instance name, definition name and port number is one item's (letter case aside), and
     no node or value holds what a template left
  d  round trip: reopened, the listings and the netlist are the same, and saved again the
     file is byte for byte the same
  e  no crash, no hang, no "Assertion failed", no sanitizer report (steps, commands, engine
     runs and reports alike)
  f  what was given is what is stored: after a step that ends with exit 0, each value it was
     given (a value word of its form in `help design`, a member's Value=, a text typed into a
     dialog that ended with OK or Finish) reads back in the listings; an edit-NAME step's item
     holds nothing new that the step was not given. Where the host names the field a word
     sets (`help design`, "sets: WORD=FIELD") or a typed control sets (the dialog record's
     "sets ID -> FIELD"), that field of the item reads as given, and where it names the field
     of every word an edit was given, each other field of the item keeps its value
  g  a command outside `design` changes no file it read and no project's file unless asked to
     save that project (`save P P`, `analyze`), and one whose output was not written whole (a
     full disk, a folder, no such folder) does not exit 0
  h  one run is many runs: the script played in one host run ends with the same listings, in
     their order, and the same saved bytes as played one step a run
  i  a redo redoes only what the last change left undone: in the script played in one run, a
     redo of a design after a step changed it (after an undo, with no undo between) is refused

A failing script is cut down to the fewest steps that still break the same rule, and
printed with its seed.

Its parts are modules beside this one: script_rules_common (the fixture, the listings and
their items, a step's words, the kinds of values), script_rules_generator (the pools, a step
drawn from the host's tables), script_rules_runner (host runs, transcript records),
script_rules_checks (the rules, each a function reading transcripts only) and
script_rules_shrinker; this one runs scripts and rounds.

  script_rules.py --host PATH [--seed N] [--scripts K] [--steps S] [--jobs J] [--known FILE]
  script_rules.py --check TRANSCRIPT...      (prints the findings of recorded transcripts)
  script_rules.py --replay FILE... --host PATH [--known FILE]
                                             (runs each script of steps, one a line, and checks it)

A script's line that starts with `$ ` runs a command outside `design` (save, netlist, report,
result, network, enmf, analyze with an engine job, a design script of an export member) on the
project the steps before saved; two commands joined by a word `&` run at once on it (one
project, two processes: neither may change a file the other read or a project's file it was not
asked to save, and one the project's lock refused exits non-zero). After the last step the script is played once more in one host
run, up to its first step on what only the session holds (undo, redo, the clipboard), for rule
h; and where it holds such steps, whole in one run, for rule e (a session's history and
clipboard are reached only there).
"""
import argparse
import json
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_rules_common import *  # noqa: E402,F401,F403
from script_rules_runner import Runner, discover, learn_dialogs, one_run_script, saved_designs, saved_ids, saved_pins, \
    whole_run_script  # noqa: E402
from script_rules_checks import check_step, check_transcript  # noqa: E402
from script_rules_generator import Generator  # noqa: E402
from script_rules_shrinker import shrink  # noqa: E402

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
                rec0 = runner.step(design, 'check-name %s %s' % (quote(design), MARK_NAME))
                rec0['pins'] = saved_pins(os.path.join(runner.work, 'p.tvproj'), design)
                st = design_state({'before': rec0.get('before'), 'pins': rec0['pins']}, design)
            # the project's designs, where a step that joins two draws the other
            st['designs'] = saved_designs(os.path.join(runner.work, 'p.tvproj'))
            step = gen.next_step(st)
        n += 1
        if step.startswith(COMMAND_MARK):
            # a command outside `design`, on the project the steps before saved
            rec = runner.command(step, design)
            tr['steps'].append(rec)
            f = check_step(rec, tables, last_ok)
            if rec.get('with'):
                # the second of two commands run at once
                f += check_step(rec['with'], tables, last_ok)
            findings += f
            if stop_at_first and any(not is_known(x, known) for x in f):
                break
            continue
        rec = runner.step(design, step)
        if rec.get('after') is not None:
            rec['pins'] = saved_pins(os.path.join(runner.work, 'p.tvproj'), rec.get('after_design', design))
            rec['ids'] = saved_ids(os.path.join(runner.work, 'p.tvproj'), rec.get('after_design', design))
        learn_dialogs(tables, step, rec.get('out', ''))
        tr['steps'].append(rec)
        f = check_step(rec, tables, last_ok)
        findings += f
        if rec.get('after') is not None:
            last_ok = rec
            state_rec = rec
            design = rec.get('after_design', design)
        elif state_rec is None:
            state_rec = {'before': rec.get('before'), 'pins': saved_pins(os.path.join(runner.work, 'p.tvproj'), design)}
        if stop_at_first and any(not is_known(x, known) for x in f):
            break
    if not (stop_at_first and any(not is_known(x, known) for x in findings)):
        rec = runner.close(design)
        tr['steps'].append(rec)
        findings += check_step(rec, tables, last_ok)
        # h: the same script in one host run (where each step ended, and no command outside
        # `design` changed the project between them).
        one = one_run_script(tr['steps'])
        if one and not any(x.rule in ('d', 'e') for x in findings) \
                and not any(r.get('kind') == 'command' and r.get('project_changed') for r in tr['steps']):
            rec = runner.one_run(one[1].get('after_design', design), one[0], one[1])
            tr['steps'].append(rec)
            findings += check_step(rec, tables, last_ok)
        changed = []
        whole = whole_run_script(tr['steps'], changed)
        if whole and not any(x.rule == 'e' for x in findings):
            rec = runner.whole_run(design, whole, changed)
            tr['steps'].append(rec)
            findings += check_step(rec, tables, last_ok)
    return tr, findings


def kept(tr):
    """A transcript as it is kept: the tables the checker reads, not those the generator does."""
    t = dict(tr)
    t['tables'] = {k: v for k, v in tr['tables'].items() if k not in ('controls', 'steps', 'step_dialogs', 'step_groups')}
    # Of the steps' words, those of the steps the script ran (rule f reads which word is a value).
    names = {step_words(r['step'])[1 if r['step'].startswith('refused ') else 0] for r in tr['steps']
             if r.get('step') and not r.get('kind') and step_words(r['step'])}
    t['tables']['steps'] = {k: v for k, v in tr['tables'].get('steps', {}).items() if k in names}
    # Of the fields of a known kind, those of the models the design's sources have.
    models = set()
    for rec in tr['steps']:
        for got in (rec.get('before'), rec.get('after')):
            models |= set(m.lower() for m in re.findall(r'primitive=(\w+)', (got or {}).get('sources', '')))
    t['tables']['kinds'] = [r for r in tr['tables'].get('kinds', []) if r[0] == 'source' and r[1].lower() in models]
    return t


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
                    results.append((seed, x, shrink(lambda s: run_script(runner, tables, steps=s, stop_at_first=False)[1], steps, x) if not args.no_shrink else steps))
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
            known = read_known(args.known)
            for path in args.replay:
                steps = [l.rstrip('\n') for l in open(path, encoding='utf-8') if l.strip() and not l.startswith('#')]
                tr, found = run_script(runner, tables, steps=steps, stop_at_first=False)
                if args.keep and len(args.replay) == 1:
                    json.dump(kept(tr), open(args.keep, 'w'), indent=1)
                if len(args.replay) > 1:
                    print('%s: %d finding(s)' % (path, len(found)))
                for x in found:
                    print('%s%r' % ('known-open ' if is_known(x, known) else '', x))
                bad += 1 if any(not is_known(x, known) for x in found) else 0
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
                listed = is_known(f, known)
                tag = 'known-open' if listed else 'FINDING'
                if not listed:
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

