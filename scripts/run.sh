#!/usr/bin/env bash
# Builds the key tester, zantp-keys, and nothing else (no tests, no benchmarks), and starts
# it (Alt-X ends it). The full-screen address book is not built yet; this is the program of
# the console that exists today.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zantp-keys
exec build/app/zantp-keys "$@"
