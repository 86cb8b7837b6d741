#!/usr/bin/env bash
# A pasted port with its source reads back as it was saved: a port whose source drives it is
# pasted (under a free name or keeping its name, into its own design or another, the paste
# also taken back and brought again), the project is saved, and a second session that
# opens and saves it writes the file byte for byte; the copy of the port names a source of
# the receiving design, which lists it.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# CASE  SOURCE  STEPS: the steps joined by ' ;; ' run after a port source 'Drive' is put on
# Port1 of LowNoiseAmp; at ' || ' the project is saved and the steps go on in a session of
# their own (the port and source as read). SOURCE is the source the receiving design then
# lists for the copy (design:name).
cat > cases.txt <<'T'
same            LowNoiseAmp:Drive1  paste LowNoiseAmp LowNoiseAmp Port1
other           Other:Drive         new-design Other ;; paste LowNoiseAmp Other Port1
other-keep      Other:Drive         new-design Other ;; paste-keep LowNoiseAmp Other Port1
other-keep-two  Other:Drive         new-design Other ;; paste-keep LowNoiseAmp Other V1 Port1
other-two       Other:Drive         new-design Other ;; paste LowNoiseAmp Other V1 Port1
sub-keep        Filter:Drive        new-design Filter ;; sub-design Filter LowNoiseAmp ;; paste-keep LowNoiseAmp Filter V1 Port1
read-same       LowNoiseAmp:Drive1  save || paste LowNoiseAmp LowNoiseAmp Port1
read-other      Other:Drive         new-design Other || paste LowNoiseAmp Other V1 Port1
read-sub        Filter:Drive        new-design Filter ;; sub-design Filter LowNoiseAmp || paste LowNoiseAmp Filter V1 Port1
read-sub-keep   Filter:Drive        new-design Filter ;; sub-design Filter LowNoiseAmp || paste-keep LowNoiseAmp Filter V1 Port1
keep-redo       Other:Drive         new-design Other ;; paste-keep LowNoiseAmp Other Port1 ;; undo Other ;; redo Other
same-redo       LowNoiseAmp:Drive1  paste LowNoiseAmp LowNoiseAmp Port1 ;; undo LowNoiseAmp ;; redo LowNoiseAmp
T

while read -r name source steps; do
  mkdir "$name" && cd "$name" || exit 1
  cp "$here/../samples/sample.tvproj" p.tvproj
  steps="place-source LowNoiseAmp V1 vdc vdd 0 ;; port-add-source LowNoiseAmp Port1 vssin Drive ;; $steps"
  : > first.out; : > first.err; rc=0
  while [[ -n "$steps" ]]; do
    session="${steps%% || *}"
    [[ "$session" == "$steps" ]] && steps="" || steps="${steps#* || }"
    [[ -z "$steps" ]] && session="$session ;; sources ${source%%:*}"
    printf '%s\nsave\n' "${session// ;; /$'\n'}" > first.txt
    "$host" design p.tvproj first.txt >> first.out 2>> first.err || rc=1
  done
  check "$name: the paste runs" test $rc -eq 0
  check "$name: the copy's source is listed" grep -q "^${source#*:}: .*port " first.out
  cp p.tvproj saved.tvproj
  printf 'list %s\nsave\n' "${source%%:*}" > again.txt
  "$host" design p.tvproj again.txt > again.out 2> again.err
  check "$name: the reopened project runs" test $? -eq 0
  check "$name: saved again, the file is the same" cmp -s saved.tvproj p.tvproj
  cmp -s saved.tvproj p.tvproj || diff saved.tvproj p.tvproj | head -4
  check "$name: no assertion" test ! -s first.err -a ! -s again.err
  cd ..
done < cases.txt
finish
