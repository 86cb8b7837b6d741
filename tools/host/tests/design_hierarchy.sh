#!/usr/bin/env bash
# A two-level design built by script: a sub-design with two ports and a parameter, placed
# twice in the top design with its ports on nets given by name (in any order) and a parameter
# value on one instance; the netlist writes one ".subckt" and instance lines whose nets follow
# the port numbers; save and reopen keep every connection; wrong steps are refused.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Top
new-design Amp
place-port Amp P1 n1
place-port Amp P2 n2
design-param Amp z0 50
place-component Amp R1 'R@ID %0 %1 z0' 1=n1 2=n2
place-component Top R9 'R@ID %0 %1 50' 1=in 2=mid
place-instance Amp Top U1 P1=in P2=mid
place-instance Amp Top U2 P2=gnd P1=mid
instance-param Top U1 z0 75
save
S
"$host" design proj.tvproj build.txt > build.out 2>&1
check "script runs" test $? -eq 0
check "instance placed with its ports" grep -q '^placed U2 of Amp in Top: P1=mid P2=gnd$' build.out
check "instance parameter set" grep -q '^instance U1: z0=75$' build.out

"$host" netlist proj.tvproj Top > one.txt 2>&1
check "netlist runs" test $? -eq 0
check "line for line" holds one.txt $'\n\n.subckt Amp n1 n2 z0=50 \nRR1 n1 n2 z0\n.ends\n\n* begin toplevel circuit\n\nRR9 in mid 50\nxU1 in mid Amp z0=75\nxU2 mid gnd Amp\n\n* end toplevel circuit\n.end\n'
check "first line" test "$(head -n 1 one.txt)" = "* Top"
check "no warnings" test "$(grep -c '^messages:' one.txt)" -eq 0

# Saved with port names, read again: the same netlist.
check "pins stored by port name" grep -q "Pin('P2', Net='gnd')" proj.tvproj
"$host" netlist proj.tvproj Top > two.txt 2>&1
check "reopened netlist unchanged" cmp -s one.txt two.txt

# The parameter value follows an edit, and undo takes it back.
cat > edit.txt <<'S'
instance-param Top U2 z0 '2 ohm'
undo Top
instance-param Top U2 z0 $zz
save
S
"$host" design proj.tvproj edit.txt > edit.out 2>&1
check "edit runs" test $? -eq 0
"$host" netlist proj.tvproj Top > three.txt 2>&1
check "variable value written with '_'" grep -q "^xU2 mid gnd Amp z0='_\\\$zz'\$" three.txt

# Wrong steps are refused with a clear error and a non-zero exit.
refused() { # step, expected error text
  printf '%s\n' "$1" > bad.txt
  "$host" design proj.tvproj bad.txt > bad.out 2>&1
  local rc=$?
  [ "$rc" -ne 0 ] && grep -qF "$2" bad.out
}
check "unknown port" refused 'place-instance Amp Top U3 P9=x' "the design 'Amp' has no port 'P9'"
check "a design inside itself" refused 'place-instance Top Amp U5 P1=x' "cannot be placed in 'Amp'"
check "a name taken" refused 'place-instance Amp Top U1 P1=x' "has a component named 'U1'"
check "unknown parameter" refused 'instance-param Top U1 q 3' "the design 'Amp' has no parameter 'q'"
check "not an instance" refused 'instance-param Top R9 z0 3' "'R9' places no design"
check "bad net" refused "place-instance Amp Top U6 P1=a'b" "bad net name"
# Amp sits under Top, whichever step would put Top under Amp (or under itself) is refused.
check "the top under its sub-design" refused 'sub-design Top Amp' "'Top' cannot be placed under 'Amp', which it is or encloses"
check "a design under itself" refused 'sub-design Amp Amp' "'Amp' cannot enclose 'Amp'"
check "an instance pasted into its own design" refused 'paste Top Amp U1' "'U1' places the design 'Amp', which is or encloses 'Amp'"
check "an instance pasted, keeping its name" refused 'paste-keep Top Amp U2' "'U2' places the design 'Amp', which is or encloses 'Amp'"
"$host" netlist proj.tvproj Top > four.txt 2>&1
check "refused steps changed nothing" cmp -s three.txt four.txt
finish
