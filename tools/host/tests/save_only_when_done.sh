#!/usr/bin/env bash
# A success line ("project saved: ...") is printed only for what was done, and a command that
# exits non-zero writes no project for it: on a project whose design did not read whole every
# route that saves (the save command, onto itself or another file, a design script's `save`
# line and `save PATH` step, an analysis of a setup) fails, says nothing of a save and leaves
# the files as they were. The same routes on a project that reads whole save and say so.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
samples="$(cd "$here/../samples" && pwd)"
enter_work_dir

# The sample with an N-port placed, then without the N-port definitions its design names.
"$host" network pack "$here/lib/two_port_nport.txt" > packed.txt 2> err.txt
check "N-port data packed" test $? -eq 0
cp "$samples/sample.tvproj" good.tvproj
printf 'place-nport LowNoiseAmp NP1 NPort packed.txt A=in B=mid\nsave\n' > place.txt
"$host" design good.tvproj place.txt > /dev/null 2>> err.txt
check "placed and saved" test $? -eq 0
sed "/{ 'NportDefinitions'/,/} 'NportDefinitions'/d" good.tvproj > lost.tvproj
printf 'save\n' > save.txt
printf 'save other.tvproj\n' > save_as.txt
printf 'list LowNoiseAmp\nsave\n' > look_save.txt

# name | the command's words after the project | the file it would write ('-': the project)
routes=(
  "save command|save @ out.tvproj|out.tvproj"
  "save command onto itself|save @ @|-"
  "design save line|design @ save.txt|-"
  "design save step|design @ save_as.txt|other.tvproj"
  "design save after a listing|design @ look_save.txt|-"
  "analyze a setup|analyze @ LowNoiseAmp LinearFrequency --engine-script $samples/low-noise-amp.job|-"
)
for row in "${routes[@]}"; do
  IFS='|' read -r name words written <<< "$row"
  for project in lost good; do
    rm -rf out.tvproj other.tvproj "$project.results" p.tvproj p.results
    cp "$project.tvproj" p.tvproj
    read -r -a args <<< "${words//@/p.tvproj}"
    "$host" "${args[@]}" > out.txt 2> e.txt
    rc=$?
    cat e.txt >> err.txt
    target=$([ "$written" = - ] && echo p.tvproj || echo "$written")
    if [ "$project" = lost ]; then
      check "$name: fails" test "$rc" -ne 0
      check "$name: says why" grep -qF "design 'LowNoiseAmp' was not read whole" e.txt
      check "$name: no success line" test "$(grep -c 'saved:' out.txt)" -eq 0
      check "$name: the project as it was" cmp -s lost.tvproj p.tvproj
      [ "$written" = - ] || check "$name: nothing written" test ! -e "$written"
    else
      check "$name (reads whole): succeeds" test "$rc" -eq 0
      check "$name (reads whole): says so" grep -qx "project saved: $target" out.txt
      check "$name (reads whole): written" test -s "$target"
    fi
  done
done
check "no assertion" test "$(grep -c "Assertion failed" err.txt)" -eq 0
finish
