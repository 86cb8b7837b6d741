#!/usr/bin/env bash
# Modulation and noise-source blocks through the host: add, edit and remove them with
# undo and redo, see them in the "Data" folder, rename one while a source names it (the source
# follows, undo restores both), save, reopen and save again unchanged, and the netlist's
# ".temp", ".inc", ".mod" and ".noisesource" lines.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
place-source Amp V1 vsin a 0
add-temperature Amp Room 25cel
add-include Amp Models c:/models/a.cir
add-modulation Amp 'Mod A' qam gaussian 1 2 3 4 5 6
add-noise Amp N1 '1e9 0.5 0' '2e9 0.6 10'
source-set Amp vsin1 mod 'Mod A'
source-set Amp vsin1 noise N1
rename Amp 'Mod A' M2
sources Amp
undo Amp
sources Amp
redo Amp
edit-noise Amp N1 N2 '3e9 1 1'
undo Amp
redo Amp
edit-modulation Amp M2 M3 GSM Butterworth 7
undo Amp
remove Amp M2
undo Amp
redo Amp
undo Amp
list Amp
tree Amp
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "rename carries the source" grep -q "mod=M2, noise=N1" out.txt
check "undo restores the source" grep -q "mod=Mod A, noise=N1" out.txt
check "removed" grep -q "removed 'M2'" out.txt
check "undone edit is back" grep -qF "modulationsourceblock 'M2': .mod M2 QAM" out.txt
check "noise edit kept after redo" grep -qF "noisesourceblock 'N2': .noisesource N2 ( +	3e9 1 1 )" out.txt
check "data folder shows the modulation" grep -q "^    M2$" out.txt
check "data folder shows the noise" grep -q "^    N2$" out.txt
check "saved modulation" grep -q "ModulationSourceDatas('QAM', 'Gaussian'" p.tvproj
check "saved noise" grep -q "noisedata('3e9 1 1')" p.tvproj

printf 'list Amp\nsources Amp\nsave\n' > reopen.txt
cp p.tvproj q.tvproj
"$host" design q.tvproj reopen.txt > out2.txt 2>&1
check "reopened as blocks" grep -q "modulationsourceblock 'M2'" out2.txt
check "source kept its references" grep -q "mod=M2, noise=N2" out2.txt
check "save, reopen is identical" cmp -s p.tvproj q.tvproj

"$host" netlist p.tvproj Amp > net.txt 2>&1
check "netlist runs" test $? -eq 0
check "temperature line" grep -q "^\.temp " net.txt
check "include line" grep -qF '.inc "c:/models/a.cir"' net.txt
check "modulation line" grep -q "^\.mod M2 QAM ($" net.txt
check "six values on two lines" grep -qF "+	6   )" net.txt
check "noise line" grep -q "^\.noisesource N2 ($" net.txt

# A type outside the table is refused and leaves the project unchanged.
printf 'add-modulation Amp Bad QPSK Gaussian 1\nsave\n' > bad.txt
cp p.tvproj s.tvproj
if "$host" design s.tvproj bad.txt > /dev/null 2> err.txt; then
  echo "FAILED: an unknown modulation type must fail"; fail=$((fail + 1))
else
  check "unknown type leaves the project" cmp -s p.tvproj s.tvproj
fi
finish
