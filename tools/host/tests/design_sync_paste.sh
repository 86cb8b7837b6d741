#!/usr/bin/env bash
# Design renames and pastes through the host: a port with its source and the source's noise
# block pasted within its design (new names, the copy's source naming the copied block),
# taken back and brought again; pasted into another design keeping the names, then again
# under free names; a rename to a name the host disallows is refused and told, a valid one
# is saved.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Amp
new-design Two
place-port Amp In in
port-add-source Amp In vssin V1
add-noise Amp noise1 '1e9 0.5 0'
source-set Amp V1 noise noise1
paste Amp Amp In
sources Amp
list Amp
ports Amp
undo Amp
sources Amp
redo Amp
paste-keep Amp Two In
sources Two
list Two
paste Amp Two In
sources Two
list Two
refused rename-design Amp A+B
rename-design Amp Amp2
save
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "pasted port named anew" grep -qx "pasted into Amp: In1" out.txt
check "pasted source names the copied block" grep -q "^V2: .*port In1, .*noise=noise2$" out.txt
check "the original keeps its block" grep -q "^V1: .*port In, .*noise=noise1$" out.txt
check "block copied under a free name" grep -qF "noisesourceblock 'noise2': .noisesource noise2" out.txt
check "copied port names its source" grep -q "^In1: number 2, .*source V2$" out.txt
check "undo takes the paste back" grep -qx "undo Paste" out.txt
check "names kept in the other design" holds out.txt $'pasted into Two: In\nV1: '
check "block kept by name" holds out.txt $'noise=noise1\nnoisesourceblock \'noise1\': '
check "free names in the other design" grep -qx "pasted into Two: In1" out.txt
check "refused rename told" holds out.txt $'refused: rename of design \'Amp\' to \'A+B\' refused\n  message 24637: '
check "valid rename" grep -qx "design 'Amp' renamed to 'Amp2'" out.txt
check "renamed design saved" grep -q "name='Amp2'" p.tvproj
check "pasted sources saved" test "$(grep -c "portsrc_V2" p.tvproj)" -ge 2
check "no assertion" test ! -s err.txt
finish
