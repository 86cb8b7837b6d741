#!/usr/bin/env bash
# The output chooser's tree, played by UI scripts: quantities ticked in the tree (a net's
# voltage, a harmonic), a path that leads nowhere refused (its edit left undone), every current named by the
# beginning of its name, and a tick taken back.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-source Amp V1 vdc out 0
place-source Amp V2 vdc in out
add-hb1tone Amp HB 2 1GHz
refused setup-wizard-edit Amp HB 'click 1159; click 12325' 'dialog 684: select 1568=check:Nets|out|V; select 1568=check:Harmonics|2F1; select 1568=check:Nets|gone|V; click 1'
setup-wizard-edit Amp HB 'click 1159; click 12325' 'dialog 684: select 1568=check:Nets|out|V; select 1568=check:Harmonics|2F1; click 1'
setup-outputs Amp HB
setup-wizard-edit Amp HB 'click 1159; click 12325' 'dialog 684: text 1580=I(; click 1582; select 1568=check:Harmonics|2F1; click 1'
setup-outputs Amp HB
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the ticked quantities, in the order of their keys" \
  holds out.txt $'  output 2F1 (type 4)\n  output V(out) (type 3)\n  filter: V(out)\n  harmonics: 2F1\n'
check "a path without an item is refused" holds out.txt $'    problem: control 1568 did not take the action\n'
check "the currents named by the beginning of their names join the voltage; the harmonic is taken back" \
  holds out.txt $'  output I(_V1) (type 1)\n  output I(_V2) (type 1)\n  output V(out) (type 3)\n  filter: I(_V1) I(_V2) V(out)\n  harmonics: \n'
finish
