#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs every one it finds
# (each executable build-fuzz/fuzz/*_fuzz) over its seeds in <folder>/fuzz/corpus/<target>/.
#   scripts/fuzz.sh smoke          about 20 s per target (what scripts/test.sh runs)
#   scripts/fuzz.sh long SECONDS   SECONDS per target
# New inputs go to build-fuzz/corpus/<target>/ (the seeds stay as committed); crashes,
# leaks and time-outs to build-fuzz/findings/<target>/. Exits non-zero when a target fails.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-smoke}
case "$mode" in
  smoke) seconds=20 ;;
  long) seconds=${2:?"usage: scripts/fuzz.sh long SECONDS"} ;;
  *) echo "usage: scripts/fuzz.sh smoke | long SECONDS" >&2; exit 2 ;;
esac
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTP_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*_fuzz\)$/\1/p')
[ -n "$targets" ] || { echo "no fuzz targets" >&2; exit 1; }
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$jobs" --target $targets

status=0
for target in $targets; do
  bin=build-fuzz/fuzz/$target
  work=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$work" "$findings"
  seeds=()
  for dir in */fuzz/corpus/"$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  echo "== $target: $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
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
