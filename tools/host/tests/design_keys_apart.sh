#!/usr/bin/env bash
# Two stored items that differ stay two.
# Definition names: every step that places a component on a definition named in its words
# (the host's own list: a step whose usage names a DEF or DEFINITION) has a row below. Each
# step placing on a name that another kind of step took (in another letter case) is refused
# with the reason, placing nothing; the same step on it shares the one definition; a name of
# the system library is refused to each. Saved and reopened, the kinds are kept (the same
# refusals), the netlist is the one printed before saving, and a second save writes the file
# byte for byte.
# Imported N-port points: two points too close for a frequency lookup to tell apart are
# refused by the import and by the edit, with both frequencies; points a hertz apart where the
# lookup tells them apart are each reported with their own values.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# STEP  PLACEMENT (@I the instance, @N the definition's name). The system library's kind is
# the step that places only on its definitions: it takes the system's own name.
cat > rows.txt <<'T'
place-line        place-line D @I @N
place-nport       place-nport D @I @N packed.txt 1=@I_a 2=@I_b
nport-component   nport-component D @I @N a/x.txt 1=@I_a 2=@I_b 3=0
schematic-place   system
T
"$host" help design > help.txt 2> err.txt
check "the host lists its design steps" test $? -eq 0
awk '/^steps / { on = 1; next }
     on && /^  [a-z]/ { for (i = 2; i <= NF; ++i) if ($i == "DEF" || $i == "DEFINITION") { print $1; break } }' help.txt > steps.txt
check "steps place on named definitions" test -s steps.txt
awk '{print $1}' rows.txt > rowsteps.txt
rows_match steps.txt rowsteps.txt step

mkdir -p a
printf '# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n' > a/x.txt
"$host" network pack "$here/lib/two_port_nport.txt" > packed.txt 2>> err.txt
cp "$here/../samples/sample.tvproj" p.tvproj
place() { # row's placement, instance, name
  local line="$1"; line="${line//@I/$2}"; printf '%s\n' "${line//@N/$3}"
}
mapfile -t kinds < <(awk '$2 != "system" {print $1}' rows.txt)
mapfile -t placements < <(awk '$2 != "system" {$1 = ""; sub(/^ /, ""); print}' rows.txt)
: > first.txt; : > again.txt
refusals=0
for a in "${!kinds[@]}"; do
  for b in "${!kinds[@]}"; do
    name="Kd$a$b"
    place "${placements[$a]}" "I${a}${b}x" "$name" >> first.txt
    if [ "$a" = "$b" ]; then
      place "${placements[$b]}" "I${a}${b}y" "${name,,}" >> first.txt
    else
      { printf 'refused '; place "${placements[$b]}" "I${a}${b}y" "${name,,}"; } >> first.txt
      { printf 'refused '; place "${placements[$b]}" "I${a}${b}z" "${name^^}"; } >> again.txt
      refusals=$((refusals + 1))
    fi
  done
  { printf 'refused '; place "${placements[$a]}" "I${a}s" VDC; } >> first.txt
done
netlist() { # the host's output: the netlist the last step printed before the save
  awk '/^(placed |refused: |I[0-9]+[a-z]: sub )/ { from = NR } /^project saved/ && !to { to = NR } { line[NR] = $0 }
       END { for (i = from + 1; i < to; ++i) print line[i] }' "$1"
}
{ sed 's/ D / LowNoiseAmp /' first.txt; echo "nport-netlist LowNoiseAmp"; echo save; } > run.txt
"$host" design p.tvproj run.txt < /dev/null > out1.txt 2> err1.txt
check "the placements run" test $? -eq 0
check "each placement on another kind's name refused" \
  test "$(grep -c "^refused: the name 'kd[0-9]*' is taken by " out1.txt)" -eq "$refusals"
check "each kind's name told" test "$(grep -c "^refused: .* a line's definition 'Kd0[0-9]'$" out1.txt)" -eq 2
check "a system name refused to each" \
  test "$(grep -c "^refused: 'vdc' names a component definition of the system library$" out1.txt)" -eq "${#kinds[@]}"
check "one definition per name" \
  test "$(grep -c "^\s*Name='Kd" p.tvproj)" -eq "$(( ${#kinds[@]} * ${#kinds[@]} ))"
check "no second spelling kept" test "$(grep -c "^\s*Name='kd" p.tvproj)" -eq 0
for i in "${!kinds[@]}"; do
  for j in "${!kinds[@]}"; do
    [ "$i" = "$j" ] && continue
    check "nothing placed by a refused ${kinds[$j]}" test "$(grep -c "I$i${j}y" p.tvproj)" -eq 0
  done
done
netlist out1.txt > netlist1.txt
check "the netlist is printed" grep -q "^\.nport " netlist1.txt
cp p.tvproj saved.tvproj

{ sed 's/ D / LowNoiseAmp /' again.txt; echo "nport-netlist LowNoiseAmp"; echo save; } > reopen.txt
"$host" design p.tvproj reopen.txt < /dev/null > out2.txt 2> err2.txt
check "reopened, the placements run" test $? -eq 0
check "reopened, the kinds are kept" \
  test "$(grep -c "^refused: the name 'KD[0-9]*' is taken by " out2.txt)" -eq "$refusals"
netlist out2.txt > netlist2.txt
check "the netlist is the one printed before saving" cmp -s netlist1.txt netlist2.txt
check "saved again, byte for byte" cmp -s saved.tvproj p.tvproj

# Imported points.
matrix() { # S11 S21 S12 S22 as re im pairs
  echo "[ @SMatrix m= 2 n= 2 [ @r0 c= [ $1 $2 ] c= [ $5 $6 ] ] [ @r1 c= [ $3 $4 ] c= [ $7 $8 ] ] ]"
}
two() { # first frequency, second frequency: S21 2.5-1.25j, then 0.25
  echo "[ @SolutionData ObjectType= Terminal [ @Ports Port= [ ] Port= [ ] ] [ @Frequencies" \
       "[ @DataPoint Frequency= $1 $(matrix 0.5 0 2.5 -1.25 0 0 0.5 0) ]" \
       "[ @DataPoint Frequency= $2 $(matrix 0.5 0 0.25 0 0 0 0.5 0) ] ] ]"
}
close="The network solution holds two points too close to tell apart (2000000000 Hz and 2000000001 Hz)"
{
  echo "new-design Amp"
  echo "automation Amp ImportData [ @NPortData Name= Near $(two 1e6 1000001) ] x 0"
  echo "refused automation Amp ImportData [ @NPortData $(two 2e9 2.000000001e9) ] x 0"
  echo "refused automation Amp EditImportData Near 0 '' Amp $(two 2e9 2.000000001e9) 0"
  echo "imported Amp"
  echo "save"
} > import.txt
"$host" design p.tvproj import.txt < /dev/null > out3.txt 2> err3.txt
check "the imports run" test $? -eq 0
check "points the lookup tells apart imported" grep -qx 'ImportData: code 0' out3.txt
check "points too close refused by the import" grep -qxF "ImportData: code 9, $close" out3.txt
check "and by the edit" grep -qxF "EditImportData: code 9, $close" out3.txt
"$host" report p.tvproj Amp Near 'S(2,1)' > report.txt 2>> err3.txt
check "the report runs" test $? -eq 0
check "both points reported" grep -qx "curve S(2,1) (2 points)" report.txt
check "the first point's value" test "$(grep -cP '\t2.5-1.25j$' report.txt)" -eq 1
check "the second point's own value" test "$(grep -cP '\t0.25\+0j$' report.txt)" -eq 1
check "nothing told on the way" only_warnings err.txt err1.txt err2.txt err3.txt
finish
