#!/usr/bin/env bash
# Peak memory of the product against hostile pages: `velmora -scan -save -exit -hide` on a
# new project (gzip allowed, the given connections, everything else the defaults) against
# bench/hostile_server.py, which serves as many endless, never-closed and gzip-bomb pages
# as there are connections, so every connection holds one at once. Prints per connection
# count the wall time, the peak RSS, the exit status and the files saved.
#   bench/hostile_scan_bench.sh [build folder] [connections...]
#   defaults: build/default, 2 and 7 connections
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
shift || true
counts=("${@:-2 7}")
velmora=$build/app/velmora

[ -x "$velmora" ] || { echo "missing $velmora (build the velmora target)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "missing python3" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

printf '%-11s %8s %10s %6s %6s\n' connections wall_s rss_kib exit files
for connections in ${counts[*]}; do
  rm -f "$work/port"
  python3 "$here/bench/hostile_server.py" "$connections" "$work/port" &
  server=$!
  for _ in $(seq 600); do [ -s "$work/port" ] && break; sleep 0.1; done
  [ -s "$work/port" ] || { echo "the hostile server did not start" >&2; exit 1; }
  dir=$work/velmora
  rm -rf "$dir"
  mkdir -p "$dir/copy" "$dir/documents"
  printf '[Scanner]\nRootPath=http://127.0.0.1:%s/\nSaveFilesPath=%s/copy/\nMaxConnections=%s\nAllowGZipDeflate=1\n' \
    "$(cat "$work/port")" "$dir" "$connections" >"$dir/project.ini"
  status=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DOCUMENTS_DIR="$dir/documents" \
    /usr/bin/time -f '%e %M' -o "$work/time.out" "$velmora" -scan -save -exit -hide ":$dir/project.ini" \
    >/dev/null 2>&1) || status=$?
  read -r wall kib < <(tail -n 1 "$work/time.out")
  printf '%-11s %8.2f %10d %6d %6d\n' "$connections" "$wall" "$kib" "$status" "$(find "$dir/copy" -type f | wc -l)"
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=
done
