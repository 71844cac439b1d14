#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs every one it finds
# (each executable build-fuzz/fuzz/*_fuzz) over its seeds in <folder>/fuzz/corpus/<target>/ (or
# <folder>/<folder>/fuzz/corpus/<target>/).
# Inputs may be as large as the index of a book of 100,000 records.
#   scripts/fuzz.sh smoke          about 20 s per target with a fixed seed, so that a run
#                                  can be repeated (what scripts/test.sh runs)
#   scripts/fuzz.sh long SECONDS   SECONDS per target, with a new seed each time, and also
#                                  over the large inputs that the target's seed writer
#                                  (make_<name>_seeds --large) makes
# New inputs go to build-fuzz/corpus/<target>/ (the seeds stay as committed); crashes,
# leaks and time-outs to build-fuzz/findings/<target>/. Exits non-zero when a target fails.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-smoke}
case "$mode" in
  smoke) seconds=20; seed=(-seed=1); with_large=0 ;;
  long) seconds=${2:?"usage: scripts/fuzz.sh long SECONDS"}; seed=(); with_large=1 ;;
  *) echo "usage: scripts/fuzz.sh smoke | long SECONDS" >&2; exit 2 ;;
esac
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Room for the largest input of any target: a data file and two index files of up to 16 MB
# together (the index of 100,000 records takes about 6 MB).
max_len=16777216

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTP_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*_fuzz\)$/\1/p')
[ -n "$targets" ] || { echo "no fuzz targets" >&2; exit 1; }
all=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*\)$/\1/p')
# A target may have a seed writer, make_<name>_seeds, that also writes large inputs.
writers=$(for t in $targets; do grep -qx "make_${t%_fuzz}_seeds" <<<"$all" && echo "make_${t%_fuzz}_seeds"; done || true)
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$jobs" --target $targets $writers >/dev/null

status=0
for target in $targets; do
  bin=build-fuzz/fuzz/$target
  work=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  large=build-fuzz/large/$target
  mkdir -p "$work" "$findings"
  seeds=()
  for dir in */fuzz/corpus/"$target" */*/fuzz/corpus/"$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  writer=$(find build-fuzz -type f -name "make_${target%_fuzz}_seeds" | head -1)
  if [ "$with_large" -eq 1 ] && [ -n "$writer" ]; then
    "$writer" --large "$large" >/dev/null
    seeds+=("$large")
  fi
  echo "== $target: $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len="$max_len" "${seed[@]}" \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "${seeds[@]}" \
      >"build-fuzz/$target.log" 2>&1; then
    echo "!! $target failed; see build-fuzz/$target.log and $findings/"
    tail -n 30 "build-fuzz/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/$target.log" | sed 's/^/   /'
  fi
done
exit $status
