#!/usr/bin/env bash
# Runs every fuzz target for a while (CI: 30 s each) with the "fuzz" preset's build, and
# fails when any of them found a crash, a leak or a broken property.
#   fuzz/run_all.sh [seconds per target]
# A failing input is left in build/fuzz/fuzz-artifacts/<target>/; once fixed, add it to
# fuzz/seeds/<target>/ so that the seed replay of the test suite keeps it fixed.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset fuzz -DVELMORA_WERROR=ON >/dev/null || exit 1
cmake --build --preset fuzz || exit 1

failed=()
for file in fuzz/*_fuzz.cmake; do
  target=$(basename "$file" _fuzz.cmake)
  echo "== $target: ${seconds} s"
  if ! fuzz/run_fuzz.sh "$target" "$seconds" build/fuzz >"build/fuzz/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "build/fuzz/$target.log"
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "build/fuzz/$target.log" | tr '\n' ' '
  echo
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
