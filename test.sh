#!/usr/bin/env bash
# Installs what is missing, then:
#   1. builds build-tests/ (tests on) and runs every test with ctest;
#   2. builds build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer) and
#      runs the same tests there;
#   3. builds build-fuzz/ with clang and runs each fuzz harness for a bounded
#      time (tools/run-fuzzers.sh);
#   4. builds the release build of ./run.sh in build/, with run.sh's options,
#      so that its -O3 warnings fail here and a later ./run.sh has nothing to
#      rebuild.
# ctest shows every failure in full; the last line sums up, e.g.
#   tests: 980 passed, 0 failed, 4 skipped (builds: 4, fuzzers run: 7)
# and the exit status is non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh || exit 1

passed=0
failed=0
skipped=0
builds=0
fuzzers=0
status=0

summary() {
    echo "tests: $passed passed, $failed failed, $skipped skipped" \
         "(builds: $builds, fuzzers run: $fuzzers)"
    exit "$status"
}

# build DIR CMAKE-OPTIONS...: configures and builds; a failure counts as one
# failed test and ends the run.
build() {
    local dir=$1
    shift
    if ! cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1; then
        cat "$dir.configure.log"
        echo "test.sh: configuring $dir failed"
        failed=$((failed + 1)); status=1; summary
    fi
    if ! cmake --build "$dir"; then
        echo "test.sh: building $dir failed"
        failed=$((failed + 1)); status=1; summary
    fi
    builds=$((builds + 1))
}

# run_ctest DIR [ENV...]: runs the tests of DIR and adds up their results.
# The list of skipped tests is left out (the count says how many); the list
# of failed ones stays.
run_ctest() {
    local dir=$1
    shift
    local junit
    junit=$(pwd)/$dir/ctest-results.xml
    rm -f "$junit"
    (cd "$dir" && env "$@" ctest --output-on-failure --no-tests=error -j"$(nproc)" \
        --output-junit "$junit") |
        awk '/^The following tests did not run:/ { skipping = 1; next }
             skipping && /^\t/ { next }
             { skipping = 0; print }'
    local ctest_status=${PIPESTATUS[0]}
    [ "$ctest_status" -eq 0 ] || status=1
    if [ ! -f "$junit" ]; then
        failed=$((failed + 1)); status=1
        return
    fi
    local line total fails skips
    # The attributes of <testsuite> stand one a line.
    line=$(awk '/<testsuite/ { on = 1 } on { printf "%s ", $0 } on && />/ { exit }' "$junit")
    total=$(sed -E 's/.*[[:space:]]tests="([0-9]+)".*/\1/' <<<"$line")
    fails=$(sed -E 's/.*[[:space:]]failures="([0-9]+)".*/\1/' <<<"$line")
    skips=$(sed -E 's/.*[[:space:]]skipped="([0-9]+)".*/\1/' <<<"$line")
    passed=$((passed + total - fails - skips))
    failed=$((failed + fails))
    # ctest can fail with no test failing (no tests found, a crash while
    # listing them): that counts as one failure.
    if [ "$ctest_status" -ne 0 ] && [ "$fails" -eq 0 ]; then
        failed=$((failed + 1))
    fi
    skipped=$((skipped + skips))
}

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

build build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=ON \
      -DVELMORA_BENCH=OFF -DVELMORA_SANITIZE=OFF
run_ctest build-tests

build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
      -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF
# Mesa's drivers keep allocations past their unloading, which the leak checker
# cannot attribute; memory errors and undefined behaviour still fail the run.
run_ctest build-asan ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# tools/run-fuzzers.sh ends with "fuzzers: N run, N failed".
fuzz_log=build-fuzz.run.log
tools/run-fuzzers.sh 2>&1 | tee "$fuzz_log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
fuzz_line=$(grep -E '^fuzzers: [0-9]+ run, [0-9]+ failed$' "$fuzz_log" | tail -n 1)
if [ -n "$fuzz_line" ]; then
    builds=$((builds + 1))
    fuzzers=$(sed -E 's/^fuzzers: ([0-9]+) run.*/\1/' <<<"$fuzz_line")
    fuzz_failed=$(sed -E 's/.*run, ([0-9]+) failed$/\1/' <<<"$fuzz_line")
    passed=$((passed + fuzzers - fuzz_failed))
    failed=$((failed + fuzz_failed))
else
    echo "test.sh: the fuzz build did not finish"
    failed=$((failed + 1)); status=1
fi

# The release build of ./run.sh, with exactly its options.
build build -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON \
      -DVELMORA_SANITIZE=OFF

[ "$failed" -eq 0 ] || status=1
summary
