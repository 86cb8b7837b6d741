#!/usr/bin/env bash
# A failed analysis is never reported as a success, whatever form of analyze ran it: "Analyze"
# on the design, the analysis of a setup's tree item, "Analyze" then the point-set curves, and
# a setup on the engine, each without a job script (the engine does not simulate), with a job
# whose result the run refuses, and with a good job. The first two exit non-zero and print no
# curve as the run's (the earlier results are still there); the good job exits 0.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

# The earlier results: one good analysis of the sample.
cp "$samples/sample.tvproj" s.tvproj
"$host" analyze s.tvproj LowNoiseAmp LinearFrequency --engine-script "$samples/low-noise-amp.job" > out.txt 2> err.txt
check "the earlier analysis" test $? -eq 0
printf 'result\n  analysis DC\n  voltage out real constant 1\nend\ndone 0\n' > refused.job

for form in design setup point-sets engine; do
  case "$form" in
    design) args=(LowNoiseAmp) ;;
    setup) args=(LowNoiseAmp setup LinearFrequency) ;;
    point-sets) args=(LowNoiseAmp point-sets LinearFrequency 'S(Port2,Port1)') ;;
    engine) args=(LowNoiseAmp LinearFrequency) ;;
  esac
  for job in none refused good; do
    rm -rf t.tvproj t.results
    cp s.tvproj t.tvproj
    cp -r s.results t.results
    engine=()
    [ "$job" = refused ] && engine=(--engine-script "$PWD/refused.job")
    [ "$job" = good ] && engine=(--engine-script "$samples/low-noise-amp.job")
    "$host" "${engine[@]}" analyze t.tvproj "${args[@]}" > out.txt 2> err.txt
    rc=$?
    if [ "$job" = good ]; then
      check "$form, $job job: exit 0" test "$rc" -eq 0
      [ "$form" = point-sets ] && check "$form, $job job: the curve" grep -q "^point set of LinearFrequency" out.txt
    else
      check "$form, $job job: exit non-zero" test "$rc" -ne 0
      check "$form, $job job: said why" test -s err.txt
      check "$form, $job job: no curve as the run's" bash -c '! grep -q "^point set of\|^result file:" out.txt'
    fi
  done
done
finish
