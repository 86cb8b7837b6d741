#!/usr/bin/env bash
# Only a result of the setup's own analysis replaces a good one. A job that says it succeeded
# but wrote a DC result for the linear network setup, a network result for a DC setup, a
# network analysis without frequencies, or a file whose analysis type got damaged fails the
# run, names the file and what it lacks, and leaves the project and its results as they were
# (the report still shows the earlier values). A report whose result holds none of the asked
# frequencies warns for each quantity and fails naming it; one holding some of them shows
# those; a quantity the result lacks is told, not a program check. When the result file cannot
# be put in place (a full file system) the run says why, under the module's name.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
. "$(cd "$(dirname "$0")" && pwd)/lib/refused_run.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

earlier=$'  1e+10\t0.330275-1.10092j'
cp "$samples/sample.tvproj" s.tvproj
printf 'add-dc LowNoiseAmp Bias\nsave\n' > bias.txt
"$host" design s.tvproj bias.txt > out.txt 2> err.txt
check "a DC setup added" test $? -eq 0
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "network setup analysed" test $? -eq 0
"$host" analyze s.tvproj LowNoiseAmp Bias --engine-script "$samples/dc-bias.job" > out.txt 2> err.txt
check "DC setup analysed" test $? -eq 0
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
check "the earlier value" grep -qx "$earlier" out.txt
snapshot_results s s.before

grep -v '^done 0$' "$samples/low-noise-amp.job" > base.job
cp "$samples/low-noise-amp.job" network.job
printf 'result\n  analysis DC\n  voltage out real constant 1\nend\ndone 0\n' > dc.job
printf 'result\n  analysis LNA\n  voltage out real constant 1\nend\ndone 0\n' > nofrequencies.job
{ cat base.job; echo "damage 60 88"; echo "done 0"; } > length.job
{ cat base.job; echo "damage 68 88"; echo "done 0"; } > type.job
while IFS='|' read -r what setup job problem; do
    check_refused_run "$what" s LowNoiseAmp "$setup" "$PWD/$job" "$problem"
    "$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
    check "$what: the earlier values stay" grep -qx "$earlier" out.txt
done <<'CASES'
DC result for the network setup|LinearFrequency|dc.job|it holds analysis DC, the setup reads LNA
network result for the DC setup|Bias|network.job|it holds analysis LNA, the setup reads DC
network analysis without frequencies|LinearFrequency|nofrequencies.job|its LNA analysis LNA holds no frequencies
type length damaged|LinearFrequency|length.job|its analysis 1 is of type '.*', which the simulator engine does not write
type damaged|LinearFrequency|type.job|its analysis 1 is of type 'XNA', which the simulator engine does not write
CASES
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "the sample job still succeeds" test $? -eq 0
"$host" analyze s.tvproj LowNoiseAmp Bias --engine-script "$samples/dc-bias.job" > out.txt 2> err.txt
check "the DC job still succeeds" test $? -eq 0

# Results of other frequencies than the setup's 91 (1 to 10 GHz), its sweep edited after a
# run at those: every point lacking. (A run's result of other frequencies than its setup's
# is refused.)
report() { "$host" report "$@" > out.txt 2> err.txt; }
analysed_at() { # project, the sweep the run solves, job
  sed "s/Data='LINC 1GHz 10GHz 91'/Data='$2'/" "$samples/sample.tvproj" > "$1"
  "$host" analyze "$1" LowNoiseAmp LinearFrequency --engine-script "$3" > out.txt 2> err.txt
  local rc=$?
  sed -i "s/Data='$2'/Data='LINC 1GHz 10GHz 91'/" "$1"
  return $rc
}
sed 's/^  frequencies .*/  frequencies values 1.05e9 2.05e9 4.05e9/' "$samples/low-noise-amp.job" > off.job
analysed_at o.tvproj '1.05GHz,2.05GHz,4.05GHz' "$PWD/off.job"
check "off the grid: analysed" test $? -eq 0
report o.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' 'S(Port1,Port1)'
check "off the grid: the report fails" test $? -eq 1
for q in 'S(Port2,Port1)' 'S(Port1,Port1)'; do
    check "off the grid: $q warned" grep -qxF "warning: $q of LinearFrequency: the result holds no value at 91 of the 91 sweep points asked for; they stay empty." out.txt
    check "off the grid: the failure names $q" grep -qF "$q of LinearFrequency: the result holds no value" err.txt
done
check "off the grid: one line on stderr" test "$(wc -l < err.txt)" -eq 1
check "off the grid: no curves" test "$(grep -c ', 0 curve(s)$' out.txt)" -eq 2

# Some of the frequencies on the grid: those shown, the others warned about.
sed 's/^  frequencies .*/  frequencies values 1e9 1.05e9 2e9/' "$samples/low-noise-amp.job" > some.job
analysed_at p.tvproj '1GHz,1.05GHz,2GHz' "$PWD/some.job"
check "some points: analysed" test $? -eq 0
report p.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)'
check "some points: reported" test $? -eq 0
check "some points: their curve" grep -qx "curve S(Port2,Port1) (2 points)" out.txt
check "some points: the others warned" grep -qF "no value at 89 of the 91 sweep points" out.txt
check "some points: nothing on stderr" test ! -s err.txt

# A quantity the result lacks: the sample job's result has no noise data.
report s.tvproj LowNoiseAmp LinearFrequency 'NF' 'S(Port2,Port1)'
check "lacking quantity: the report fails" test $? -eq 1
check "lacking quantity: told" grep -qx "error: NF of LinearFrequency: the result of analysis LNA holds no such quantity." out.txt
check "lacking quantity: the failure names it" grep -q "traces without data: NF of LinearFrequency" err.txt
check "lacking quantity: the other trace shown" grep -qx "curve S(Port2,Port1) (91 points)" out.txt
check "lacking quantity: no program check" bash -c '! grep -q "Assertion failed" out.txt err.txt'

# A full file system: the engine's result file fits, its copy into place does not. Only where
# a private mount of a small file system can be made.
if unshare -m sh -c 'mount -t tmpfs -o size=64k tarvic-full /mnt' 2> /dev/null; then
    mkdir full
    # The result file is 25,970 bytes: room for it and the log, not for a second copy.
    unshare -m bash -c '
        mount -t tmpfs -o size=256k tarvic-full "$PWD/full" || exit 9
        cp "$1" full/f.tvproj
        "$2" analyze full/f.tvproj LowNoiseAmp LinearFrequency --engine-script "$3" > /dev/null 2>&1 || exit 8
        cp full/f.tvproj full/before.tvproj
        free=$(( $(stat -f -c %a full) * $(stat -f -c %S full) ))
        head -c $(( free - 40 * 1024 )) /dev/zero > full/filler
        "$2" analyze full/f.tvproj LowNoiseAmp LinearFrequency --engine-script "$3" > out.txt 2> err.txt
        echo $? > rc.txt
        cmp -s full/f.tvproj full/before.tvproj && echo same > kept.txt
    ' full "$samples/sample.tvproj" "$host" "$samples/low-noise-amp.job"
    check "full: the run fails" test "$(cat rc.txt 2> /dev/null)" = 1
    check "full: why, under the module's name" \
        grep -q "^error: Tarvic 24536: The simulator engine's result file '.*DV[0-9_SV]*\.cir_temp\.sdf' could not be put in place: No space left on device\.$" out.txt
    check "full: the project unchanged" test -s kept.txt
else
    echo "skipped: a full file system (no private mounts here)"
fi
finish
