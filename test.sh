#!/usr/bin/env bash
# Installs what is missing, builds in build/ and runs every test, then the
# same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build
# (build-asan/), then a short bounded run of each fuzz harness.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
(cd build && ctest --output-on-failure -j"$(nproc)")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
      -DVELMORA_BENCH=OFF
cmake --build build-asan
# Mesa's drivers keep allocations past their unloading, which the leak checker
# cannot attribute; memory errors and undefined behaviour still fail the run.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$(nproc)")
if [ -x tools/run-fuzzers.sh ]; then
    tools/run-fuzzers.sh
fi
