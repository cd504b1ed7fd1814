#!/usr/bin/env bash
# Keeping a copy current: the Python documentation served by nginx on loopback, copied by
# velmora (--mirror: a new project's defaults) and by wget2 (-r -p -N), then rescanned
# twice by both: once with nothing changed on the site, once after 10 pages got new
# content and a new modification time. Prints requests, bytes of bodies sent by the
# server, wall and CPU time of every run, and for velmora the change report and the
# files of its copy that differ after the second rescan.
#   bench/rescan_bench.sh [build folder]   (default: build/default)
# The site is the python3.11-doc package's HTML, or the bundled example site when that
# package is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
velmora=$build/app/velmora
source_site=/usr/share/doc/python3.11/html
[ -d "$source_site" ] || source_site=$here/resources/examples/site
touched_pages=10

[ -x "$velmora" ] || { echo "missing $velmora (build the velmora target)" >&2; exit 1; }
command -v wget2 >/dev/null || { echo "missing wget2" >&2; exit 1; }

serve_site_script=$here/scripts/serve-site
work=$(mktemp -d)
trap '"$serve_site_script" stop "$work" || true; rm -rf "$work"' EXIT
# The pages change during the run: serve a copy of them.
cp -rL "$source_site" "$work/site"
port=$("$serve_site_script" start --server-config "keepalive_requests 100000; access_log $work/access.log;" \
  "$work/site" "$work")
url=http://127.0.0.1:$port/
# A sandbox home: the program's options and data root stay inside the work folder.
export HOME=$work/home XDG_DOCUMENTS_DIR=$work/home/docs XDG_RUNTIME_DIR=$work/home
mkdir -p "$XDG_DOCUMENTS_DIR"

rows=()
# run NAME COMMAND...: runs the command, then notes its requests, body bytes, wall and CPU.
run() {
  local name=$1
  shift
  : >"$work/access.log"
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >"$work/$name.out" 2>"$work/$name.err" ||
    { echo "$name failed:" >&2; tail -n 5 "$work/$name.err" >&2; }
  sleep 0.5  # nginx logs a request once it has ended
  local requests bytes not_modified wall user sys
  requests=$(wc -l <"$work/access.log")
  # combined format: ... "GET /x HTTP/1.1" status bytes ...
  bytes=$(awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^HTTP\/[0-9.]+"$/) { s += $(i + 2); break } } END { print s + 0 }' \
    "$work/access.log")
  not_modified=$(grep -c '" 304 ' "$work/access.log" || true)
  read -r wall user sys < <(tail -n 1 "$work/time")
  rows+=("$(printf '%-28s %9d %9d %14d %9.2f %9.2f' "$name" "$requests" "$not_modified" "$bytes" "$wall" \
    "$(echo "$user + $sys" | bc -l)")")
}

velmora_rescan=("$velmora" -hide ":$work/mirror/project.ini" -scan -save -exit)
wget2_copy=(wget2 -q -r -l 0 -p -N --no-robots -P "$work/wget2" "$url")

run "velmora first scan" "$velmora" --mirror "$url" "$work/mirror"
run "wget2 first copy" "${wget2_copy[@]}"
run "velmora rescan, unchanged" "${velmora_rescan[@]}"
run "wget2 -N, unchanged" "${wget2_copy[@]}"

cp -a "$work/mirror/copy" "$work/copy-before"
# New content and a new time for 10 pages.
mapfile -t pages < <(cd "$work/site" && find . -name '*.html' -printf '%P\n' | sort | head -n "$touched_pages")
for page in "${pages[@]}"; do
  printf '\n<!-- changed %s -->\n' "$(date +%s%N)" >>"$work/site/$page"
  touch -d '+1 minute' "$work/site/$page"
done
run "velmora rescan, 10 touched" "${velmora_rescan[@]}"
run "wget2 -N, 10 touched" "${wget2_copy[@]}"

printf '%-28s %9s %9s %14s %9s %9s\n' run requests "304" "body bytes" "wall s" "CPU s"
printf '%s\n' "${rows[@]}"
echo
grep -h 'changes:' "$work/velmora rescan, unchanged.err" "$work/velmora rescan, 10 touched.err" || true
echo "files of the copy that differ after the second rescan:"
diff -rq "$work/copy-before" "$work/mirror/copy" | wc -l
