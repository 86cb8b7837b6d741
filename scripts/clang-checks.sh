#!/usr/bin/env bash
# The clang checks, kept out of the normal build and of CI (they take hours on two cores):
# one build folder (build-clang/) with AddressSanitizer, UndefinedBehaviorSanitizer and the
# libFuzzer harnesses.
#
#   bash scripts/clang-checks.sh configure        configure build-clang/
#   bash scripts/clang-checks.sh test [REGEX]     build, then run the tests (all, or those
#                                                 whose name matches REGEX) with the leak check on
#   bash scripts/clang-checks.sh fuzz [SECONDS] [REGEX]
#                                                 build, then run each harness (or those whose
#                                                 program path matches REGEX) for SECONDS
#                                                 (default 120) on a copy of its seeds, JOBS at once
#   bash scripts/clang-checks.sh rules [MINUTES]  build, then run random design scripts on the
#                                                 sanitizer build's host for MINUTES (default 60),
#                                                 with fresh seeds on JOBS cores (default: all;
#                                                 scripts/script-rules.sh), undo, redo, paste and
#                                                 variable edits drawn often; HOST names another
#                                                 sanitizer build's host (nothing is built)
#
# JOBS (default 3) sets the parallel jobs of the build and of the fuzzing. A fuzz finding is kept
# in build-clang/fuzz-findings/<harness>/; the script ends non-zero when any harness found one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-clang
jobs=${JOBS:-3}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

configure() {
    cmake -S . -B "$build" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
        -DTARVIC_SANITIZE=ON -DTARVIC_FUZZ=ON -DTARVIC_BENCH=OFF "$@"
}

ensure_configured() {
    [ -f "$build/build.ninja" ] || configure
}

case "${1:-}" in
configure)
    shift
    configure "$@"
    ;;
test)
    ensure_configured
    cmake --build "$build" -j "$jobs"
    if [ -n "${2:-}" ]; then
        ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$2"
    else
        ctest --test-dir "$build" --output-on-failure -j "$jobs"
    fi
    ;;
fuzz)
    seconds=${2:-120}
    pattern=${3:-.}
    ensure_configured
    cmake --build "$build" -j "$jobs"
    export seconds build
    # One harness: its findings and log in build-clang/fuzz-findings/<harness>/.
    run_one() {
        local program=$1 seeds=$2 name corpus findings
        name=$(basename "$program")
        corpus=$(mktemp -d)
        findings="$build/fuzz-findings/$name"
        rm -rf "$findings" && mkdir -p "$findings"
        [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
        if "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
            -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" > "$findings/log.txt" 2>&1; then
            echo "ok      $name: $(grep -E '^stat::number_of_executed_units' "$findings/log.txt" | awk '{print $2}') runs"
        else
            echo "FINDING $name: see $findings/log.txt"
        fi
        rm -rf "$corpus"
    }
    export -f run_one
    grep -E -- "$pattern" "$build/fuzz-harnesses.txt" | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"' | tee "$build/fuzz-findings.txt"
    ! grep -q '^FINDING' "$build/fuzz-findings.txt"
    ;;
rules)
    # HOST: another sanitizer build's host (then nothing is built here).
    if [ -z "${HOST:-}" ]; then
        ensure_configured
        cmake --build "$build" -j "$jobs" --target tarvic-host tarvic-engine tarvic
    fi
    SCRIPT_RULES_MIX=${SCRIPT_RULES_MIX:-sanitizer} JOBS=${JOBS:-$(nproc)} \
        exec bash scripts/script-rules.sh "${HOST:-$build/bin/tarvic-host}" "${2:-60}"
    ;;
*)
    sed -n '2,21p' "$0"
    exit 2
    ;;
esac
