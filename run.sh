#!/usr/bin/env bash
# Installs what is missing, builds, makes build/bin/data.bin (only when missing) and starts Ruvello.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVELLO_TESTS=OFF
cmake --build build -j"$(nproc)"
if [ -x build/bin/ruvello ]; then
  exec build/bin/ruvello "$@"
else
  echo "build/bin/ruvello is not built yet; build/bin/data.bin is ready."
fi
