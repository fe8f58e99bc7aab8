#!/usr/bin/env bash
# Installs what is missing, builds a release build in build/ and starts Velmora.
# Arguments are passed to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
      -DVELMORA_SANITIZE=OFF
cmake --build build
exec build/velmora "$@"
