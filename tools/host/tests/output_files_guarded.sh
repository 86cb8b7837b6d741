#!/usr/bin/env bash
# No command, step or member writes over a file it reads or a project keeps, and none ends with
# exit 0 when its output was not written. Every output named (a project saved as another, an
# export, a netlist, an NMF model, a report's table or picture, a bill of materials, the noise
# viewer's table, a registry file, a list job's OUT and ERR) is refused
# when it is the project file, its lock, a file in a project's results folder (also through a
# link, "..", a hard link), the script or list being run, the command's own input, or a file
# a design names (its N-port data, tables, includes, libraries): exit 1, a message naming the output and what it is, every
# file byte for byte as before, both setups still reporting their 91 points. What a command
# prints that does not reach its standard output (/dev/full, a full file system) fails it with
# the cause. Outputs to new files work as before.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
model="$(cd "$(dirname "$0")/../../.." && pwd)/network/fuzz/seeds/enmf_text/amplifier"
enter_work_dir

# The sample with a second setup LF0, a copy of its setup, both solved.
awk '/^\t\t\t\{ .SimSetup.$/ { copy = 1; block = "" }
     copy { block = block $0 "\n" }
     { print }
     /^\t\t\t\} .SimSetup.$/ && copy { copy = 0; b = block; sub(/Name=.LinearFrequency./, "Name='"'"'LF0'"'"'", b); printf "%s", b }' \
  "$samples/sample.tvproj" > lna.tvproj
for s in LinearFrequency LF0; do
  "$host" analyze lna.tvproj LowNoiseAmp "$s" --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
  check "$s solved" test $? -eq 0
done
sdf=$(find lna.results -name '*.sdf' | head -1)
check "a result file" test -n "$sdf"
solved() { # setup: it reports its 91 points
  "$host" report lna.tvproj LowNoiseAmp "$1" 'S(Port2,Port1)' > report.txt 2> report.err &&
    grep -qx "curve S(Port2,Port1) (91 points)" report.txt
}

# A design naming files of every kind its netlist reads.
mkdir data lib
printf '! load\n# GHz S RI R 50\n1 0.1 0 0 0 0 0 0.1 0\n' > data/load.s2p
printf '0 0\n1n 1\n' > data/src.pwl
printf '0 0 0\n1e-9 1 0\n' > data/iq.txt
printf '1e9 1e-21\n' > data/noise.txt
printf 'R9 a b 1\n' > data/models.cir
printf '* lib\n' > lib/x.lib
cat > base.txt <<'S'
new-design D
place-port D Port1 in
port-add-source D Port1 vspwl Wave
source-set D Wave file data/src.pwl
place-port D Port2 q
port-add-source D Port2 vssiq Mod
source-set D Mod file data/iq.txt
port-noise D Port2 on
port-noise-table D Port2 file data/noise.txt
place-component D R1 'R@ID %0 %1 50' 1=in 2=q
add-include D Models data/models.cir
add-nport-data D Load data/load.s2p 1
add-library D Lib lib/x.lib 0 sect
save
S
"$host" design base.tvproj base.txt > out.txt 2> err.txt
check "the design naming files made" test $? -eq 0
"$host" netlist base.tvproj D > base.net 2> err.txt
check "its netlist" test $? -eq 0
check "its netlist reads the noise table" grep -q "1e-21" base.net

step=
cp "$sdf" kept.sdf
cp "$model" model.enmf
ln -s lna.results/LowNoiseAmp.sol sol-link
ln lna.tvproj hard.tvproj
mkdir linked && ln -s ../base.tvproj linked/base.tvproj
mkdir sub
# Every file the cases may touch, with its bytes.
snapshot() { find lna.tvproj hard.tvproj lna.results base.tvproj base.results data lib kept.sdf model.enmf \
               -type f ! -name '*.lock' -print0 2> /dev/null | sort -z | xargs -0 cksum; }
snapshot > before.txt

# Each refused output: the command, what its message says (the output and what it is).
sol='lna.results/LowNoiseAmp.sol'
cases=$(cat <<C
save onto the solution file|save lna.tvproj $sol|'$sol' is a solution file in the results folder of the project
save onto a result file|save lna.tvproj $sdf|'$sdf' lies in the results folder of the project
save through a link to the solution file|save lna.tvproj sol-link|'sol-link' is a solution file in the results folder
save through ..|save lna.tvproj sub/../lna.results/LowNoiseAmp.sol|is a solution file in the results folder
save onto the lock|save lna.tvproj lna.tvproj.lock|'lna.tvproj.lock' is the lock file of the project
save into the results folder|save lna.tvproj lna.results/new.tvproj|'lna.results/new.tvproj' lies in the results folder
save beside another's results folder|save lna.tvproj lna.xml|'lna.xml' has the results folder of the project
step save onto the solution file|design lna.tvproj STEP:save $sol|'$sol' is a solution file in the results folder
step save onto the script|design lna.tvproj STEP:save script.txt|'script.txt' is the design script being run
step save onto a result file|design lna.tvproj STEP:save $PWD/$sdf|lies in the results folder of the project
export onto the project|design lna.tvproj STEP:automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/lna.tvproj [ ] 1 50 RI|ExportNetworkData: code 518, The export file '$PWD/lna.tvproj' is the project file of this command
export onto a hard link of it|design lna.tvproj STEP:automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/hard.tvproj [ ] 1 50 RI|The export file '$PWD/hard.tvproj' is the project file of this command
export onto another project|design base.tvproj STEP:automation D ExportNetlist '' $PWD/lna.tvproj|The netlist file '$PWD/lna.tvproj' is a project file
export onto the solution file|design lna.tvproj STEP:automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/$sol [ ] 1 50 RI|is a solution file in the results folder of the project
export onto a result file|design lna.tvproj STEP:automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/$sdf [ ] 1 50 RI|lies in the results folder of the project
export onto the script|design lna.tvproj STEP:automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 $PWD/script.txt [ ] 1 50 RI|is the design script being run
model export onto the project|design lna.tvproj STEP:automation LowNoiseAmp ExportNMFData '' LinearFrequency [ ] $PWD/lna.tvproj 0 0|The export file '$PWD/lna.tvproj' is the project file
netlist onto the project|design lna.tvproj STEP:automation LowNoiseAmp ExportNetlist LinearFrequency $PWD/lna.tvproj|The netlist file '$PWD/lna.tvproj' is the project file
netlist onto the N-port data|design base.tvproj STEP:automation D ExportNetlist '' data/load.s2p|'data/load.s2p' is a file the design names
netlist onto the noise table|design base.tvproj STEP:automation D ExportNetlist '' data/noise.txt|'data/noise.txt' is a file the design names
save onto the N-port data the design names|save base.tvproj data/load.s2p|'data/load.s2p' is a file the design names (N-port data 'Load')
save onto the include the design names|save base.tvproj data/models.cir|'data/models.cir' is a file the design names
step save onto the PWL file the design names|design base.tvproj STEP:save data/src.pwl|'data/src.pwl' is a file the design names
step save onto the library the design names|design base.tvproj STEP:save $PWD/lib/x.lib|lib/x.lib' is a file the design names
step save onto the noise table the design names|design base.tvproj STEP:save data/noise.txt|'data/noise.txt' is a file the design names
NMF onto the N-port data a project beside names|enmf MODEL --nmf data/load.s2p|'data/load.s2p' is a file the project
save through a link onto the N-port data its design names|save linked/base.tvproj data/load.s2p|'data/load.s2p' is a file the
report table onto the project|design lna.tvproj STEP:automation LowNoiseAmp ExportReport Gain $PWD/lna.tvproj csv|the report file '$PWD/lna.tvproj' is the project file
bill of materials into the results folder|design lna.tvproj STEP:design-command LowNoiseAmp 55545 'click 1260; click 1' 'dialog 30110: text 1152=$PWD/lna.results/bom; select 1136=Spreadsheet File (*.csv); click 1'|The bill of materials was not saved: '$PWD/lna.results/bom.csv' lies in the results folder
NMF onto the project|enmf MODEL --nmf lna.tvproj|cannot write NMF file lna.tvproj: 'lna.tvproj' is a project file
NMF onto its own input|enmf model.enmf --nmf model.enmf|'model.enmf' is the model file this command reads
result NMF onto its input|result kept.sdf --export-enmf LNA --nmf kept.sdf|'kept.sdf' is the result file this command reads
result NMF onto the solution file|result kept.sdf --export-enmf LNA --nmf $sol|'$sol' is a solution file in the results folder
pictures into the results folder|report lna.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' --svg lna.results|lies in the results folder of the project
registry onto the project|register --registry lna.tvproj|the registry file 'lna.tvproj' is a project file
C
)
while IFS='|' read -r name command says; do
  [ -z "$name" ] && continue
  if [[ "$command" == design\ *STEP:* ]]; then
    step="${command#*STEP:}"
    project="${command#design }"; project="${project%% *}"
    { case "$step" in *ExportReport*)
        echo "automation LowNoiseAmp CreateReport [ @Gain Solution= LinearFrequency Domain= Sweep [ @Traces [ @Trace X= F Y= S(Port2,Port1) ] ] ]" ;;
      esac; echo "$step"; } > script.txt
    "$host" design "$project" script.txt > out.txt 2> err.txt
    rc=$?
  else
    # shellcheck disable=SC2086
    eval "set -- ${command//MODEL/model.enmf}"
    "$host" "$@" > out.txt 2> err.txt
    rc=$?
    step=
    : > script.txt
  fi
  check "$name: exit 1 (got $rc)" test "$rc" -eq 1
  check "$name: the output and what it is" grep -qF -- "$says" out.txt err.txt
  check "$name: every file as it was" cmp -s before.txt <(snapshot)
  check "$name: the script as it was" test "$(tail -1 script.txt)" = "${step:-}"
  step=
done <<< "$cases"
for s in LinearFrequency LF0; do check "$s still reports its 91 points" solved "$s"; done
check "no temporary file left" test -z "$(find . -name '*.tmp')"

# A list whose OUT is a file the design names: the line fails, the file as it was; the other
# lines run.
: > ok.net
for f in data/load.s2p data/src.pwl data/iq.txt data/noise.txt data/models.cir lib/x.lib; do
  printf 'ok.net ok.err base.tvproj D\n%s e.err base.tvproj D\nthree.net three.err base.tvproj D\n' "$f" > list.txt
  "$host" netlist --each list.txt > out.txt 2> err.txt
  check "list OUT $f: the list fails" test $? -eq 1
  check "list OUT $f: its line fails" grep -qx "$f: exit 1" out.txt
  check "list OUT $f: why" grep -qF "OUT '$f' is a file the" err.txt e.err
  check "list OUT $f: every file as it was" cmp -s before.txt <(snapshot)
  check "list OUT $f: the lines around it run" grep -qx "three.net: exit 0" out.txt
  check "list OUT $f: their netlists" cmp -s three.net base.net
  check "list OUT $f: the line before it runs" cmp -s ok.net base.net
done
# ERR a file the design names, first in the list (its design not netlisted before): neither file
# is written, the command tells why.
rm -f e.net
printf 'e.net data/noise.txt base.tvproj D\nthree.net three.err base.tvproj D\n' > list.txt
"$host" netlist --each list.txt > out.txt 2> err.txt
check "list ERR a design's file: the list fails" test $? -eq 1
check "list ERR a design's file: its line fails" grep -qx "e.net: exit 1" out.txt
check "list ERR a design's file: why" grep -qF "ERR 'data/noise.txt' is a file the" err.txt
check "list ERR a design's file: nothing written" test ! -e e.net
check "list ERR a design's file: every file as it was" cmp -s before.txt <(snapshot)
check "list ERR a design's file: the next line runs" grep -qx "three.net: exit 0" out.txt
# A job whose netlist posts an error fails its line.
cp base.tvproj broken.tvproj
printf 'port-noise-table D Port2 file data/none.txt\nsave\n' > script.txt
"$host" design broken.tvproj script.txt > out.txt 2> err.txt
printf 'b.net b.err broken.tvproj D\nthree.net three.err base.tvproj D\n' > list.txt
"$host" netlist --each list.txt > out.txt 2> err.txt
check "a job's posted error: the list fails" test $? -eq 1
check "a job's posted error: its line fails" grep -qx "b.net: exit 1" out.txt
check "a job's posted error: the next line runs" grep -qx "three.net: exit 0" out.txt

# A design whose netlist posts an error is still saved as another, by the command and the step,
# and what its netlist tells (made to learn the files it names) is none of theirs.
"$host" save broken.tvproj broken2.tvproj > out.txt 2> err.txt
check "a design whose netlist fails saved as another: exit 0" test $? -eq 0
printf 'save broken3.tvproj\n' > script.txt
"$host" design broken.tvproj script.txt > out.txt 2> err.txt
check "a design whose netlist fails saved by the step: exit 0" test $? -eq 0
check "a design whose netlist fails saved: nothing of its netlist told" \
  test -z "$(grep -l 'none.txt' out.txt err.txt)"
check "a design whose netlist fails saved: its file as it was" cmp -s broken.tvproj broken3.tvproj

# An export member of a design, onto a file the design names: refused, the file as it was.
cp "$samples/sample.tvproj" named.tvproj
"$host" analyze named.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "a design naming a file solved" test $? -eq 0
printf 'add-nport-data LowNoiseAmp Ld data/load.s2p 2\nsave\n' > script.txt
"$host" design named.tvproj script.txt > out.txt 2> err.txt
check "it names the N-port data" test $? -eq 0
printf "automation LowNoiseAmp ExportNetworkData LinearFrequency '' 17 %s [ ] 1 50 RI\n" "$PWD/data/load.s2p" > script.txt
"$host" design named.tvproj script.txt > out.txt 2> err.txt
check "export onto the N-port data the design names: exit 1" test $? -eq 1
check "export onto the N-port data the design names: why" \
  grep -qF "is a file the design names (N-port data 'Ld')" out.txt err.txt
check "export onto the N-port data the design names: every file as it was" cmp -s before.txt <(snapshot)

# The noise viewer's table exported into its project's results folder: refused, the step fails.
cp "$samples/noise-amp.tvproj" n.tvproj
"$host" analyze n.tvproj NoiseAmp Noise --engine-script "$samples/noise-amp.job" > out.txt 2> err.txt
check "the noise sample analysed" test $? -eq 0
find n.tvproj n.results -type f -print0 | sort -z | xargs -0 cksum > noise.before
printf "noise-viewer NoiseAmp Noise 'click 1277' 'text 1152=%s; click 1'\n" "$PWD/n.results/table.txt" > viewer.txt
"$host" design n.tvproj viewer.txt > out.txt 2> err.txt
check "noise table into the results folder: the step fails" test $? -eq 1
check "noise table into the results folder: why" grep -qF "the file '$PWD/n.results/table.txt' lies in the results folder" err.txt
check "noise table into the results folder: every file as it was" cmp -s noise.before <(find n.tvproj n.results -type f -print0 | sort -z | xargs -0 cksum)

# Output that does not reach its file: a non-zero exit and one line naming the cause.
printf 'ports LowNoiseAmp\nlist LowNoiseAmp\n' > listing.txt
full_cases=$(cat <<C
netlist lna.tvproj LowNoiseAmp
report lna.tvproj LowNoiseAmp LinearFrequency S(Port2,Port1)
result $sdf
open lna.tvproj
design lna.tvproj listing.txt
C
)
full_check() { # where, file the output goes to
  while read -r line; do
    # shellcheck disable=SC2086
    "$host" $line > "$2" 2> err.txt
    rc=$?
    check "$1: '$line' fails" test "$rc" -ne 0
    check "$1: '$line' names the cause" grep -q "cannot write the standard output: No space left on device" err.txt
    check "$1: '$line' in one line" test "$(grep -c 'standard output' err.txt)" -eq 1
  done <<< "$full_cases"
  printf 'ok.net ok.err base.tvproj D\n%s e.err base.tvproj D\n' "$2" > list.txt
  "$host" netlist --each list.txt > out.txt 2> err.txt
  check "$1: the list fails" test $? -eq 1
  check "$1: the line says so" grep -qx "$2: exit 1" out.txt
  check "$1: the cause" grep -q "cannot write $2: No space left on device" err.txt
  check "$1: the other line ran" grep -qx "ok.net: exit 0" out.txt
}
full_check "/dev/full" /dev/full
mkdir full
# A small file system filled up (where this user may mount one), unmounted before the folder goes.
if mount -t tmpfs -o size=64k tmpfs full 2> /dev/null; then
  trap 'umount "$dir/full" 2> /dev/null; rm -rf "$dir"' EXIT
  head -c 1M /dev/zero > full/filler 2> /dev/null
  full_check "a full file system" full/o.net
  umount full
fi
check "every file as it was" cmp -s before.txt <(snapshot)

# Outputs to new files work as before.
"$host" save lna.tvproj new.tvproj > out.txt 2> err.txt
check "save to a new file" test $? -eq 0
check "saved" grep -qx "project saved: new.tvproj" out.txt
printf 'automation LowNoiseAmp ExportNetworkData LinearFrequency %s 17 %s [ ] 1 50 RI\n' "''" "$PWD/new.s2p" > export.txt
"$host" design lna.tvproj export.txt > out.txt 2> err.txt
check "an export to a new file" test $? -eq 0
check "exported" grep -q "^# HZ S RI" new.s2p
"$host" enmf model.enmf --nmf new.nmf > out.txt 2> err.txt
check "an NMF model to a new file" test $? -eq 0
check "written" grep -qx "NMF file written: new.nmf" out.txt
printf 'n1.net n1.err base.tvproj D\nn2.net n2.err lna.tvproj LowNoiseAmp\n' > list.txt
"$host" netlist --each list.txt > out.txt 2> err.txt
check "a list of new files" test $? -eq 0
check "its first netlist" cmp -s n1.net base.net
check "its second netlist" test -s n2.net
for s in LinearFrequency LF0; do check "$s still reports its 91 points" solved "$s"; done
finish
