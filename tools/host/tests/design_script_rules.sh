#!/usr/bin/env bash
# Random design scripts keep the rules every step keeps (lib/script_rules.py): the outcome
# (a), only what was named changes and an untouched dialog or a step that only lists or asks
# changes nothing (b), the netlist says what the design says, each name is one item's and a
# setup step takes in a field what value-kinds says the field takes (c), the round trip (d), no
# crash, hang or assertion (e), what was given is what is stored (f), a command changes no file
# it read or project's file it was not asked to save, writes its output whole or fails, and says
# it saved only what it did (g), one run is many runs (h), a redo never plays over a change made
# after the undo (i).
# The checker is shown able to fail each rule: it is fed a recorded transcript per rule that
# breaks it, which it must fail under that rule, and one that keeps every rule, which it must
# pass (transcripts, not the live host: they stay fixtures whatever the host becomes). Then a
# short round of fixed seeds runs on the host; a finding fails the test unless its signature
# is listed in lib/script_rules/known.txt as known open.
set -u
host="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
tester="$here/lib/script_rules.py"
fixtures="$here/lib/script_rules"

# Each rule's transcripts: RULE-CHECK-bad.json must fail with the check RULE.CHECK, *-good.json
# pass (RULE-CHECK.WHAT-bad.json: another way to fail it). One checker run reads them all; its findings come under a line per transcript.
python3 "$tester" --check "$fixtures"/*.json > checked.txt 2>&1
check "the checker reads the transcripts" grep -q ': [0-9]* finding(s)$' checked.txt
findings_of() { # transcript: the checker's lines of its findings
  awk -v f="$1: " 'index($0, f) == 1 { on = 1; next } /^[^ ]/ { on = 0 } on' checked.txt
}
for t in "$fixtures"/*.json; do
  name=$(basename "$t" .json)
  case "$name" in
    *-bad)
      stem=${name%-bad}
      stem=${stem%%.*}
      check_id="${stem%%-*}.${stem#*-}"
      check "$name: the checker fails it under its rule ($check_id)" grep -q "^  ${stem%%-*}: $check_id: " <(findings_of "$t") ;;
    *-good)
      check "$name: the checker passes it" grep -qx "$t: 0 finding(s)" checked.txt ;;
  esac
done
[ "$fail" -eq 0 ] || cat checked.txt

# Known open: findings of fault classes not mended yet, by their signature (the rule's
# check and the step), in lib/script_rules/known.txt with the found script that shows each. A
# finding listed there is told but does not fail; prune an entry once its class is mended.
cp "$fixtures/known.txt" known.txt

# Found scripts: each fault a round found is kept cut down to its shortest script and
# replayed here; none may break a rule again, but for the known-open ones.
SCRIPT_RULES_HANG=60 python3 "$tester" --host "$host" --replay "$fixtures"/found/*.txt --known known.txt > found.txt 2>&1
rc=$?
check "every kept found script keeps the rules" test "$rc" -eq 0
[ "$rc" -eq 0 ] || cat found.txt

# The fixed-seed round: a hang guard for each host run inside the tester.
SCRIPT_RULES_HANG=60 python3 "$tester" --host "$host" --seed 1 --scripts 8 --steps 12 --known known.txt > round.txt 2>&1
rc=$?
cat round.txt
check "the fixed-seed round finds nothing beyond the known-open list" test "$rc" -eq 0
check "the round ran its scripts" grep -q "^8 script(s), " round.txt
finish
