#!/usr/bin/env bash
# How the product scales with the size of a site: for each page count, a synthetic site
# (bench/synthetic_site.py: folders of 100 pages, about 21 links per page) is copied by
# `velmora -scan -save -exit -hide` and by wget2 with 4 connections each, as
# bench/product_crawl_bench.sh measures them; then CPU milliseconds per page and peak RSS
# bytes per page of each. With ROUNDS=n (default 1) each figure is the median of n rounds:
# on a shared machine one round of 20,000 pages varies by a tenth from the next. Sites are generated once into $SYNTHETIC_SITES (default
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
  CONNECTIONS=4 "$here/bench/product_crawl_bench.sh" "$build" "$site" "${ROUNDS:-1}" |
    awk -v pages="$pages" '
      function median(list, n,   sorted, i, j, t) {
        split(list, sorted, " ")
        for (i = 2; i <= n; i++)
          for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
      }
      $2 == "velmora" || $2 == "wget2" {
        n[$2]++; wall[$2] = wall[$2] " " $3; cpu[$2] = cpu[$2] " " $4; rss[$2] = rss[$2] " " $5; files[$2] = $6
      }
      END {
        for (tool in n) {
          c = median(cpu[tool], n[tool]); k = median(rss[tool], n[tool])
          printf "%-8s %-8s %8.2f %8.2f %10d %7d %11.3f %10d\n", pages, tool, median(wall[tool], n[tool]), c, k, files[tool],
            1000 * c / pages, 1024 * k / pages
        }
      }' | sort -k2,2
done
