#!/usr/bin/env bash
# The product as a user runs it: `velmora -scan -save -exit -hide` on a project with a new
# project's defaults (7 connections, links converted for upload) against wget2
# `-r -l 0 -p -k -E -np --max-threads=7`, both copying the same site served by nginx on
# loopback, round after round. Prints wall time, CPU (user+sys) and peak RSS of each and
# the ratios velmora/wget2 (speed: wget2 wall / velmora wall; above 1 is faster).
#   bench/product_crawl_bench.sh [build folder] [site folder] [rounds]
#   defaults: build/default, the Python 3.11 documentation (python3.11-doc), 3 rounds
#   CONNECTIONS=n in the environment sets the connections of both (velmora's project then
#   names it; the other keys stay a new project's defaults).
#   HTTPS=1 in the environment serves the site over HTTPS and HTTP/2 (a CA made for the run,
#   trusted by both tools for the run only) and adds per tool the connections the server
#   accepted and how many of them began with a full TLS handshake (no session resumed).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
site=$(cd "${2:-/usr/share/doc/python3.11/html}" && pwd)
rounds=${3:-3}
velmora=$build/app/velmora
connections=${CONNECTIONS:-7}

[ -x "$velmora" ] || { echo "missing $velmora (build the velmora target)" >&2; exit 1; }
for tool in wget2 nginx python3 bc; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (package time)" >&2; exit 1; }

serve_https=${HTTPS:-}
# shellcheck source=bench/serve_site.sh
source "$here/bench/serve_site.sh"
trust=()
[ "$serve_https" != 1 ] || trust=(--ca-certificate="$work/tls/ca.pem")

# The server's log lines of the last run: sets $conns (connections) and $fulls (those
# that began with a full handshake).
logged=0
served() {
  conns=- fulls=-
  [ "$serve_https" = 1 ] || return 0
  local log=$work/nginx/access-127.0.0.1.log lines
  lines=$(tail -n +$((logged + 1)) "$log")
  logged=$(wc -l <"$log")
  conns=$(awk '{ print $2 }' <<<"$lines" | sort -u | wc -l)
  fulls=$(awk '$4 != "r" { print $2 }' <<<"$lines" | sort -u | wc -l)
}

# Runs a command under /usr/bin/time in $work; sets $wall, $cpu and $kib (peak RSS).
measured() {
  local out=$work/time.out user sys
  (cd "$work" && /usr/bin/time -f '%e %U %S %M' -o "$out" "$@" >/dev/null 2>&1) || true
  read -r wall user sys kib < <(tail -n 1 "$out")
  cpu=$(echo "$user + $sys" | bc -l)
}

# A new project: only the root and the save folder set, everything else the defaults but
# one: a single connection try. The site's scripts name a few outside addresses that the
# scan requests and that cannot resolve on a loopback-only machine; with the default three
# tries their retry pauses (2 x 5 s) would swamp the work being compared. The program's own
# files stay in the work folder.
velmora_round() {
  local dir=$work/velmora
  rm -rf "$dir"
  mkdir -p "$dir/copy" "$dir/documents"
  printf '[Scanner]\nRootPath=%s\nSaveFilesPath=%s/copy/\nConnectTryCount=1\n' "$url" "$dir" >"$dir/project.ini"
  [ -z "${CONNECTIONS:-}" ] || printf 'MaxConnections=%s\n' "$connections" >>"$dir/project.ini"
  measured env -u DISPLAY -u WAYLAND_DISPLAY XDG_DOCUMENTS_DIR="$dir/documents" SSL_CERT_FILE="$work/tls/ca.pem" \
    "$velmora" -scan -save -exit -hide ":$dir/project.ini"
  v_files=$(find "$dir/copy" -type f | wc -l)
  served
}

wget2_round() {
  rm -rf "$work/wget2"
  measured wget2 -q -r -l 0 -p -k -E -np --max-threads=$connections --no-robots "${trust[@]}" \
    -P "$work/wget2" "$url"
  w_files=$(find "$work/wget2" -type f | wc -l)
  served
}

printf '%-5s %-8s %8s %8s %10s %7s %6s %10s\n' round tool wall_s cpu_s rss_kib files conns handshakes
for round in $(seq "$rounds"); do
  velmora_round
  vw=$wall vc=$cpu vk=$kib vn=$conns vf=$fulls
  wget2_round
  ww=$wall wc=$cpu wk=$kib
  printf '%-5s %-8s %8.2f %8.2f %10d %7d %6s %10s\n' "$round" velmora "$vw" "$vc" "$vk" "$v_files" "$vn" "$vf"
  printf '%-5s %-8s %8.2f %8.2f %10d %7d %6s %10s\n' "$round" wget2 "$ww" "$wc" "$wk" "$w_files" "$conns" "$fulls"
  printf '%-5s ratios   speed %.2f   cpu %.2f   rss %.2f\n' "$round" \
    "$(echo "$ww / $vw" | bc -l)" "$(echo "$vc / $wc" | bc -l)" "$(echo "$vk / $wk" | bc -l)"
done
