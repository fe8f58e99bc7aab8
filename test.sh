#!/usr/bin/env bash
# Installs what is missing, builds in build/ and runs every test, then the
# same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build
# (build-asan/), then a short bounded run of each fuzz harness, and last the
# release build of ./run.sh (build-release/).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# ./run.sh builds build/ as a release build without tests; say what is wanted.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=ON \
      -DVELMORA_BENCH=ON -DVELMORA_SANITIZE=OFF
cmake --build build
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
(cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
      -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF
cmake --build build-asan
# Mesa's drivers keep allocations past their unloading, which the leak checker
# cannot attribute; memory errors and undefined behaviour still fail the run.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure --no-tests=error -j"$(nproc)")
if [ -x tools/run-fuzzers.sh ]; then
    tools/run-fuzzers.sh
fi

# The release build that ./run.sh makes must keep compiling too (its -O3
# brings warnings of its own).
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
      -DVELMORA_BENCH=OFF
cmake --build build-release --target velmora tonemill velmora-data
