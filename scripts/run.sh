#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTP_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
exec build/bench/zantp-bench "$@"
