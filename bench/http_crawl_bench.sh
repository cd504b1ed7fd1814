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

work=$(mktemp -d)
trap 'kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/tmp"
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  keepalive_requests 100000;
  server { listen 127.0.0.1:$port; root $site; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
url=http://127.0.0.1:$port/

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
