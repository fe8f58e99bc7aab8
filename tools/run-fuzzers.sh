#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang in build-fuzz/ (coverage, ASan and
# UBSan in every library) and runs each fuzz_* harness for a bounded time from
# its seed corpus. Fails when a harness finds a crash, a leak or undefined
# behaviour; the failing input is kept in build-fuzz/crashes/. The last line
# says "fuzzers: N run, N failed".
#   FUZZ_SECONDS  seconds per harness (default 15)
#   FUZZ_ONLY     run only this harness name (for example graphics)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-15}
build=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target velmora_fuzzers -j6

rm -rf "$build/seeds"
"$build/fuzz_seeds" "$build/seeds"
mkdir -p "$build/crashes"

failed=0
run=0
failures=0
for harness in "$build"/fuzz_*; do
    name=$(basename "$harness")
    name=${name#fuzz_}
    [ "$name" = seeds ] && continue
    [ -x "$harness" ] || continue
    if [ -n "${FUZZ_ONLY:-}" ] && [ "$FUZZ_ONLY" != "$name" ]; then
        continue
    fi
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$build/seeds/$name" ] && seeds+=("$build/seeds/$name")
    [ -d "tests/fuzz/seeds/$name" ] && seeds+=("tests/fuzz/seeds/$name")
    log="$build/fuzz_$name.log"
    echo "fuzz_$name: ${seconds}s"
    run=$((run + 1))
    if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        "$harness" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$build/crashes/$name-" -print_final_stats=1 \
        "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        echo "fuzz_$name FAILED:"
        tail -n 40 "$log"
        failed=1
        failures=$((failures + 1))
    else
        grep -E '^stat::number_of_executed_units' "$log" || true
    fi
done
echo "fuzzers: $run run, $failures failed"
exit $failed
