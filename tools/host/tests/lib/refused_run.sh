# Sourced, after check.sh, by the host's shell tests of runs whose result the host refuses.
# snapshot_results PROJECT FILE: the checksums of every file of PROJECT.results and of
# PROJECT.tvproj, into FILE.
snapshot_results() {
  (find "$1.results" -type f -print0 | sort -z | xargs -0 sha1sum; sha1sum "$1.tvproj") > "$2"
}
# check_refused_run WHAT PROJECT DESIGN SETUP JOB PROBLEM: analyses the setup with the engine
# script JOB (its output in out.txt and err.txt) and checks that the run refused its result:
# it fails with message 24002 naming the result file and PROBLEM (a grep pattern), the project
# is not saved, no program check fires, and the project and its results are as
# PROJECT.before (see snapshot_results) holds them.
check_refused_run() {
  local what="$1" project="$2" design="$3" setup="$4" job="$5" problem="$6"
  "$host" analyze "$project.tvproj" "$design" "$setup" --engine-script "$job" > out.txt 2> err.txt
  check "$what: the run fails" test $? -eq 1
  check "$what: the run said so" grep -qx "run [0-9]* failed" out.txt
  check "$what: the file and why" \
    grep -q "^error: Tarvic 24002: The result file .*DV[0-9_SV]*\.cir_temp\.sdf cannot be read: $problem" out.txt
  check "$what: not saved" grep -q "the project was not saved" err.txt
  check "$what: no program check" bash -c '! grep -q "Assertion failed" out.txt err.txt'
  snapshot_results "$project" after.txt
  check "$what: project and results unchanged" cmp -s "$project.before" after.txt
}
