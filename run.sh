#!/usr/bin/env bash
# Installs what is missing, builds the release build in build/ (the program,
# the tools and the benchmarks, no tests) and starts Velmora. Arguments are
# passed to the program (try --help). ./test.sh builds its trees elsewhere, so
# neither script undoes the other's build.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# The same options every time: a second run finds nothing to rebuild.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
      -DVELMORA_BENCH=ON -DVELMORA_SANITIZE=OFF >/dev/null
cmake --build build
exec build/velmora "$@"
