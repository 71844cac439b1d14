#!/usr/bin/env bash
# Builds zantp and nothing else (no tests, no benchmarks) and starts it in a folder of its
# own, book/ at the top of the source tree (created when missing, ignored by git), so that
# a first try leaves no address book among the sources. To keep an address book elsewhere,
# start build/app/zantp in that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
# A build folder made here builds no tests, so GoogleTest is not needed; one that
# scripts/test.sh made keeps its tests.
testing=()
[ -f build/CMakeCache.txt ] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target zantp zantp_screen_file
mkdir -p book
cd book
exec ../build/app/zantp "$@"
