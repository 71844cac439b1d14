#!/usr/bin/env bash
# Builds everything and starts the key tester, zantp-keys (Alt-X ends it). The full-screen
# address book is not built yet; this is the program of the console that exists today.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTP_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
exec build/app/zantp-keys "$@"
