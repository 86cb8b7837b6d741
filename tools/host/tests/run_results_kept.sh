#!/usr/bin/env bash
# A run's results are trusted only when they read: a job that says it succeeded but leaves a
# cut, damaged or empty result file fails, names the file, and leaves the project and its
# results folder as they were (the report still shows the earlier values; a later good run
# works). A solved project whose result file went missing or became junk reports it and fails,
# and reads right again once the file is back. Engine error records reach the user with their
# code and values, whether the engine's table has a row for the code or not; a fatal one still
# ends the engine and the run. The README's road says nothing on stderr.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

cp "$samples/sample.tvproj" s.tvproj
# The README's road: analyse, then the report with its pictures.
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "analysed" test $? -eq 0
check "the engine's message reads as a sentence" grep -qx "info: Linear network analysis: LinearFrequency" out.txt
mkdir pics
"$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' --svg pics --smith > good.txt 2> err.txt
check "reported" test $? -eq 0
check "report: nothing on stderr" test ! -s err.txt
check "report: the earlier value" grep -qx $'  1e+10\t0.330275-1.10092j' good.txt

results="$(sed -n 's/^result file: //p' out.txt)"
check "one result file" test "$(echo "$results" | wc -l)" -eq 1
folder="$(find . -name "$(basename "$results")" -path '*LowNoiseAmp*' -printf '%h\n' | head -1)"
check "the results folder" test -d "$folder"
sdf="$folder/$(basename "$results")"
snapshot() { (cd "$folder" && find . -type f -print0 | sort -z | xargs -0 sha1sum) > "$1"; sha1sum s.tvproj >> "$1"; }
snapshot before.txt

# A job that ends "done 0" after breaking its result file.
grep -v '^done 0$' "$samples/low-noise-amp.job" > base.job
for c in "cut|truncate 100" "damaged|damage 9" "empty|truncate 0"; do
    what="${c%%|*}"; step="${c#*|}"
    { cat base.job; echo "$step"; echo "done 0"; } > broken.job
    "$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script broken.job > out.txt 2> err.txt
    check "$what: the run fails" test $? -eq 1
    check "$what: the run said so" grep -q "^run [0-9]* failed" out.txt
    check "$what: the message names the result file" grep -q "^error: .*DV[0-9_SV]*\.cir_temp\.sdf cannot be read" out.txt
    check "$what: not saved" grep -q "the project was not saved" err.txt
    snapshot after.txt
    check "$what: project and results folder unchanged" cmp -s before.txt after.txt
    "$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
    check "$what: the earlier values stay" grep -qx $'  1e+10\t0.330275-1.10092j' out.txt
done
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "a later good run works" test $? -eq 0

# The solved variation's result file removed, or replaced by junk.
cp s.tvproj kept.tvproj
cp "$sdf" kept.sdf
for c in "removed|rm -f" "junk|junk"; do
    what="${c%%|*}"
    if [ "$what" = removed ]; then rm -f "$sdf"; else echo "not a result file" > "$sdf"; fi
    "$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
    check "$what: the report fails" test $? -eq 1
    check "$what: the message names the file" grep -qF "$(basename "$sdf") cannot be read" out.txt
    check "$what: the failure names it too" grep -qF "$(basename "$sdf") cannot be read" err.txt
    check "$what: the project unchanged" cmp -s s.tvproj kept.tvproj
    "$host" analyze s.tvproj LowNoiseAmp solutions > out.txt 2> err.txt
    check "$what: the project still opens" test $? -eq 0
    cp kept.sdf "$sdf"
    "$host" report s.tvproj LowNoiseAmp LinearFrequency 'S(Port2,Port1)' > out.txt 2> err.txt
    check "$what: the file back, the report is right" test $? -eq 0
    check "$what: its values" grep -qx $'  1e+10\t0.330275-1.10092j' out.txt
done

# Engine error records: a code the engine's table has no row for, one it has, and a fatal one.
{ cat base.job; echo "error 20001 int:5"; echo "error 1 int:7"; echo "done 0"; } > errors.job
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script errors.job > out.txt 2> err.txt
check "error records: errors shown, so the status is a failure" test $? -eq 1
check "error records: the run fails with them" grep -qx "run 1 failed" out.txt
check "error records: never also a success" bash -c '! grep -q "succeeded" out.txt'
check "error records: the result not put in place" grep -q "^error: .*DV[0-9_SV]*\.cir_temp\.sdf' was not put in place: the run reported errors\.$" out.txt
check "no row: code and value" grep -qx "error: simulator engine error 20001: 5" out.txt
check "a row: a sentence with its value" grep -qx "error: Simulator engine 1: The netlist has an error at line 7." out.txt
{ cat base.job; echo "error 1 flags=32 int:7"; echo "done 0"; } > fatal.job
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script fatal.job > out.txt 2> err.txt
check "fatal: the run fails" test $? -eq 1
check "fatal: the record shown" grep -qx "error: Simulator engine 1: The netlist has an error at line 7." out.txt
check "fatal: the run said so" grep -q "^run [0-9]* failed" out.txt

# A malformed job script names its line in a sentence of its own.
printf 'result\nanalysis LNA\nfrequencies values 1e9\nport P1\nport P2\ns 2 1 values 1 2 3\nend\n' > bad.job
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script bad.job > out.txt 2> err.txt
check "bad script: the run fails" test $? -eq 1
check "bad script: the offending line" grep -q "^error: Job script .*bad.job, line 6: quantity 'S(2,1)' has 3 values for 2 (re im pairs of 1 frequencies)\.$" out.txt
finish
