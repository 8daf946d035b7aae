#!/usr/bin/env bash
# Installs what is missing, builds, makes build/bin/data.bin (only when missing) and starts Ruvello.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVELLO_TESTS=OFF
# As many jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one per core.
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# A build that failed has ended the script (set -e): here the program is built. Without a display
# it says so and ends with status 8.
exec build/bin/ruvello "$@"
