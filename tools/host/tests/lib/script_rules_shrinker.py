"""The shrinker: a failing script cut down to the fewest steps that still break the rule."""

def same_fault(a, b):
    return a.check == b.check


def shrink(play, steps, finding):
    """The fewest steps that still break the finding's check: steps are left out one at a
    time (the failing step kept last), as long as the check still fails. `play(steps)`
    runs a script and answers its findings."""
    steps = list(steps)
    # The script up to the failing step.
    if finding.step in steps:
        steps = steps[:len(steps) - steps[::-1].index(finding.step)]

    def fails(s):
        f = play(s)
        return any(same_fault(x, finding) for x in f)

    changed = True
    while changed and len(steps) > 1:
        changed = False
        i = len(steps) - 2 if finding.step in steps else len(steps) - 1
        while i >= 0:
            trial = steps[:i] + steps[i + 1:]
            if trial and fails(trial):
                steps = trial
                changed = True
            i -= 1
    return steps


