#!/usr/bin/env bash
# Crawls the Python documentation served by nginx on loopback with the built-in engine
# (7 connections) and with wget2 (7 threads) in the same run; prints pages per second,
# peak resident memory of both and the ratios.
#   bench/http_crawl_bench.sh [build folder]   (default: build/default)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the tools run inside the work folder.
build=$(cd "${1:-$here/build/default}" && pwd)
driver=$build/bench/http_crawl_driver
site=/usr/share/doc/python3.11/html
connections=7

[ -x "$driver" ] || { echo "missing $driver (build the http_crawl_driver target)" >&2; exit 1; }
[ -d "$site" ] || { echo "missing $site (package python3.11-doc)" >&2; exit 1; }
command -v wget2 >/dev/null || { echo "missing wget2" >&2; exit 1; }

# shellcheck source=bench/serve_site.sh
source "$here/bench/serve_site.sh"

peak_kb() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }

/usr/bin/time -v -o "$work/velmora.time" "$driver" "$url" $connections http >"$work/velmora.out"
read -r _ _ _ v_ok _ v_seconds _ _ <"$work/velmora.out"

start=$(date +%s.%N)
(cd "$work" && /usr/bin/time -v -o "$work/wget2.time" wget2 -q -r -l 0 -p --max-threads=$connections \
  --no-robots -P "$work/copy" "$url" || true)
end=$(date +%s.%N)
w_files=$(find "$work/copy" -type f | wc -l)
w_seconds=$(echo "$end - $start" | bc -l)

v_rate=$(echo "$v_ok / $v_seconds" | bc -l)
w_rate=$(echo "$w_files / $w_seconds" | bc -l)
v_kb=$(peak_kb "$work/velmora.time")
w_kb=$(peak_kb "$work/wget2.time")
printf 'velmora: %d pages in %.2f s = %.0f pages/s, peak RSS %d KiB\n' "$v_ok" "$v_seconds" "$v_rate" "$v_kb"
printf 'wget2:   %d files in %.2f s = %.0f files/s, peak RSS %d KiB\n' "$w_files" "$w_seconds" "$w_rate" "$w_kb"
printf 'speed ratio velmora/wget2: %.2f   memory ratio velmora/wget2: %.2f\n' \
  "$(echo "$v_rate / $w_rate" | bc -l)" "$(echo "$v_kb / $w_kb" | bc -l)"
