#!/usr/bin/env bash
# A setup's output-quantity catalogue printed by the host: each set with its report and
# result names. Ports give port currents, powers and the transducer gain from the port
# without source to the one with; a two-tone harmonic-balance setup adds the harmonic and
# tone-indexed names; saving and reopening gives the same catalogue.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-port Amp P1 in
place-port Amp P2 out
port-add-source Amp P1 vsin
add-hbntone Amp Two 1GHz,1.1GHz 1,1
add-dc Amp OP
catalog Amp Two
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "node voltages" holds out.txt $'set 0 voltages: 2\n  V(in) -> V(in)\n  V(out) -> V(out)\n'
check "port currents" holds out.txt $'set 1 currents: 2\n  I(P1) -> I(P1)\n  I(P2) -> I(P2)\n'
check "harmonic voltages" grep -qx "  V(out)<-F1+F2> -> V(out)<-F1+F2>" out.txt
check "port powers" holds out.txt $'set 4 port powers: 2\n  P(P1) -> P(P1)\n'
check "gain to the excited port" holds out.txt $'set 6 transducer gains: 1\n  TG(P2,P1) -> TG(P2,P1)\n'
check "tone-indexed gains" grep -qx "  TG(P2,P1)<F1+F2,F2> -> TG(P2,P1)<F1+F2,F2>" out.txt
check "no noise in harmonic balance without noise outputs" bash -c '! grep -q "^set 8" out.txt'

printf "catalog Amp Two\ncatalog Amp OP\ncatalog Amp Missing\n" > again.txt
"$host" design p.tvproj again.txt > again.out 2> again.err
check "unknown setup fails" test $? -ne 0
check "unknown setup named" grep -q "no analysis setup named 'Missing'" again.err
check "reopened: the same catalogue" holds again.out "$(grep -v '^project saved' out.txt | sed -n '/^set 0/,$p')"
check "DC setup: no harmonic sets" bash -c "sed -n '/^set 6/,\$p' again.out | sed '1,2d' | grep -q '^set 0' && ! sed -n '/^set 6/,\$p' again.out | sed '1,2d' | grep -q '^set 2'"
finish
