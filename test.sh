#!/usr/bin/env bash
# Installs what is missing, builds in build/ and runs every test, then a short
# bounded run of each fuzz harness.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
(cd build && ctest --output-on-failure -j"$(nproc)")
if [ -x tools/run-fuzzers.sh ]; then
    tools/run-fuzzers.sh
fi
