#!/usr/bin/env bash
# A netlist says what the design says. A component whose pin is on no net has no node for
# that field of its statement: every command and step that writes a netlist (netlist,
# netlist --each, analyze, nport-netlist, setup-netlist) refuses it, naming the component
# and the pin, and no line is written with fewer nodes than its component has pins; a port
# on no net keeps a node of its own. The steps that place a component refuse a net that is
# empty or more than one word.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# A source symbol placed without nets, a copy of a source pasted (a copy is on no net) and a
# port symbol placed without a net.
cp "$samples/sample.tvproj" open.tvproj
cat > build.txt <<'S'
schematic-place LowNoiseAmp V7 vdc
new-design Mix
place-port Mix P1 in
place-port Mix P2 out
place-source Mix V1 vdc vdd 0
paste Mix Mix V1
new-design Own
place-port Own P1 in
schematic-place Own P3 defaultinterfaceport
schematic-place Own V8 vdc p=vdd n=0
save
S
"$host" design open.tvproj build.txt > build.out 2>&1
check "the design is built" test $? -eq 0
check "the copy is placed" grep -qx "pasted into Mix: V2" build.out
cp open.tvproj open.before

# Each route that writes a netlist: refused, naming the component and the pin.
printf 'open.net open.err open.tvproj LowNoiseAmp\nmix.net mix.err open.tvproj Mix\n' > each.txt
while IFS='|' read -r route design component command; do
  # shellcheck disable=SC2086
  eval "$command" > out.txt 2>&1
  rc=$?
  if [ "$route" = "netlist --each" ]; then
    check "netlist --each: each refused file is told" grep -qx "open.net: exit 1" out.txt
    cat open.net open.err mix.net mix.err >> out.txt 2> /dev/null
  fi
  [ "$route" = analyze ] && check "analyze: the run fails and nothing is saved" grep -q "was not saved" out.txt
  check "$route of $design: fails" test "$rc" -ne 0
  check "$route of $design: names the component and its pin" \
    grep -q "component '$component': its template field '%0' names pin 0 ('p'), which is on no net" out.txt
  check "$route of $design: writes no line short of a node" bash -c "! grep -q '^vdc:$component ' out.txt"
  check "$route of $design: the project is as it was" cmp -s open.tvproj open.before
done <<'C'
netlist|LowNoiseAmp|V7|"$host" netlist open.tvproj LowNoiseAmp
netlist|Mix|V2|"$host" netlist open.tvproj Mix
netlist --each|LowNoiseAmp|V7|"$host" netlist --each each.txt
analyze|LowNoiseAmp|V7|"$host" analyze open.tvproj LowNoiseAmp LinearFrequency
nport-netlist|Mix|V2|printf 'nport-netlist Mix\n' > s.txt && "$host" design open.tvproj s.txt
setup-netlist|LowNoiseAmp|V7|printf 'setup-netlist LowNoiseAmp LinearFrequency\n' > s.txt && "$host" design open.tvproj s.txt
C

# A port on no net takes its own name as its node; a component placed on nets is whole.
"$host" netlist open.tvproj Own > own.out 2>&1
check "ports and a component on nets: netlisted" test $? -eq 0
check "the port on no net keeps its own node" grep -q "^\.PORT P3 0 [0-9] " own.out
check "the component placed on nets names both" grep -q "^vdc:V8 vdd 0" own.out

# The steps that place a component refuse a net that is empty or more than one word, and
# change nothing.
printf '! two\n# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n' > two.s2p
while read -r step; do
  printf '%s\nsave\n' "$step" > bad.txt
  "$host" design open.tvproj bad.txt > bad.out 2>&1
  check "'$step' is refused" test $? -ne 0
  check "'$step' says why" grep -qi "net\|pin" bad.out
  check "'$step' leaves the project as it was" cmp -s open.tvproj open.before
done <<'S'
place-source Mix V5 vdc n1 ''
place-source Mix V5 vdc '' n1
place-source Mix V5 vdc 'n 1' 0
place-port Mix P9 ''
place-port Mix P9 'a b'
place-component Mix R9 'R@ID %0 %1 50' 1=a 2=
nport-component Mix X9 Def9 two.s2p 1=a 2= 3=0
nport-component Mix X9 Def9 two.s2p 1=a '2=b c' 3=0
schematic-place Mix V9 vdc p=a n=
schematic-place Mix V9 vdc p=a 'n=b c'
schematic-place Mix V9 vdc q=a
S
finish
