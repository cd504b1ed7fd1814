#!/usr/bin/env bash
# How the product scales with the size of a site: for each page count, a synthetic site
# (bench/synthetic_site.py: folders of 100 pages, about 21 links per page) is copied by
# `velmora -scan -save -exit -hide` and by wget2 with 4 connections each, one round, as
# bench/product_crawl_bench.sh measures them; then CPU milliseconds per page and peak RSS
# bytes per page of each. Sites are generated once into $SYNTHETIC_SITES (default
# /tmp/velmora-synthetic) and kept for the next run. Not part of the test suite: 100,000
# pages take minutes, 1,000,000 most of an hour.
#   bench/scaling_crawl_bench.sh [build folder] [page counts...]
#   defaults: build/default, 20000 100000
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
shift || true
counts=("${@:-20000 100000}")
sites=${SYNTHETIC_SITES:-/tmp/velmora-synthetic}

printf '%-8s %-8s %8s %8s %10s %7s %11s %10s\n' pages tool wall_s cpu_s rss_kib files cpu_ms/page rss_B/page
for pages in ${counts[*]}; do
  site=$sites/$pages
  if [ ! -e "$site/.complete" ]; then
    rm -rf "$site"
    "$here/bench/synthetic_site.py" "$site" "$pages"
    touch "$site/.complete"
  fi
  CONNECTIONS=4 "$here/bench/product_crawl_bench.sh" "$build" "$site" 1 |
    awk -v pages="$pages" '$2 == "velmora" || $2 == "wget2" {
      printf "%-8s %-8s %8.2f %8.2f %10d %7d %11.3f %10d\n", pages, $2, $3, $4, $5, $6, 1000 * $4 / pages, 1024 * $5 / pages
    }'
done
