#!/usr/bin/env bash
# The source dialog on a placed source opens on the entry of the source's own model, and OK
# on a dialog the user left as it opened keeps the source: its model, template and values,
# in the sources listing and the netlist line, after save and reopen too. Cancel changes
# nothing; a row the user edits changes only that value; another type chosen still gives
# the source that type.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

# keyword, then the values set on it (name value ...)
kinds=(
  "vsin v 1.5 f 1GHz vo 1"
  "isin i 2mA phs 45"
  "vpulse v2 5 w 1ns"
  "ipulse i2 0.01 td 2ns"
  "vpwl t1 0 v1 1 t2 1ns v2 2"
  "vexp v2 3 t1 2ns"
  "vdc v 5"
  "idc i 1mA"
)
{
  echo "new-design D"
  n=0
  for row in "${kinds[@]}"; do
    set -- $row
    n=$((n + 1))
    echo "place-source D S$n $1 n$n 0"
    keyword=$1; shift
    while [ $# -ge 2 ]; do echo "source-set D ${keyword}1 $1 $2"; shift 2; done
  done
  echo "save first.tvproj"
  echo "sources D"
  for row in "${kinds[@]}"; do
    set -- $row
    echo "source-item-edit D ${1}1 'click 1'"
    echo "source-item-edit D ${1}1 'click 2'"
  done
  echo "sources D"
  echo "save"
  # vpulse's second row is v2; vsin chosen as DC.
  echo "source-item-edit D vpulse1 'text 1121=1,1=7; click 1'"
  echo "source-item-edit D vsin1 'select 1123=DC; click 1'"
  echo "save changed.tvproj"
} > build.txt
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "the script runs" test $? -eq 0
check "every dialog ended" test "$(grep -c '^  dialog 221 \(OK\|Cancel\)$' out.txt)" -eq $((2 * ${#kinds[@]} + 2))
check "no message asked" test "$(grep -c 'asked:' out.txt)" -eq 0
awk '/^sources/{next} /: kind /' out.txt > listings.txt
head -n ${#kinds[@]} listings.txt > before.txt
sed -n "$((${#kinds[@]} + 1)),$((2 * ${#kinds[@]}))p" listings.txt > after.txt
check "each source listed" test "$(wc -l < before.txt)" -eq ${#kinds[@]}
check "OK and Cancel keep every listing" cmp -s before.txt after.txt

printf 'sources D\n' > list.txt
"$host" design p.tvproj list.txt | grep ': kind ' > reopened.txt
check "the reopened listing is the same" cmp -s before.txt reopened.txt
"$host" netlist first.tvproj D > first.net 2>&1
"$host" netlist p.tvproj D > kept.net 2>&1
check "a line per source" test "$(grep -c '^[vi][a-z]*:S[0-9] ' first.net)" -eq ${#kinds[@]}
check "the netlist lines are the same" cmp -s <(grep ':S[0-9] ' first.net) <(grep ':S[0-9] ' kept.net)

"$host" netlist changed.tvproj D > changed.net 2>&1
check "an edited row changes that value" grep -qx 'vpulse:S3 n3 0 0 7 1e-09 ' changed.net
check "another type gives that type" grep -q '^vsdc:S1 n1 0 ' changed.net
finish
