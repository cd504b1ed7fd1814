#!/usr/bin/env bash
# Rendering pages with their scripts, measured: a generated site of PAGES pages whose links
# and content come from JSON that a script fetches, served by nginx on loopback, copied by
# `velmora --mirror` without and with --render (two tabs). Prints the wall time of each,
# the rendered pages per second and the peak resident memory of the whole run (velmora
# and every process below it, the browser's included, sampled every 100 ms).
#   bench/render_bench.sh [build folder] [pages]
#   defaults: build/default, 60 pages
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
pages=${2:-60}
velmora=$build/app/velmora
[ -x "$velmora" ] || { echo "missing $velmora (build the velmora target)" >&2; exit 1; }
for tool in nginx python3 chromium; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-render-bench.XXXXXX")
cleanup() {
  "$here/scripts/serve-site" stop "$work/nginx" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Page n links pages 2n+1 and 2n+2 (a tree over all of them) through its JSON only.
python3 - "$work/site" "$pages" <<'PY'
import json, os, sys
root, count = sys.argv[1], int(sys.argv[2])
os.makedirs(f"{root}/data", exist_ok=True)
page = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Page {n}</title></head>
<body><h1>Page {n}</h1><ul id="links"></ul><p id="text"></p>
<script>
fetch('data/{n}.json').then(answer => answer.json()).then(data => {{
  document.getElementById('text').textContent = data.text;
  for (const href of data.links) {{
    const link = document.createElement('a');
    link.href = href;
    link.textContent = href;
    const item = document.createElement('li');
    item.append(link);
    document.getElementById('links').append(item);
  }}
}});
</script></body></html>
"""
for n in range(count):
    name = "index.html" if n == 0 else f"p{n}.html"
    with open(f"{root}/{name}", "w") as out:
        out.write(page.format(n=n))
    links = [f"p{c}.html" for c in (2 * n + 1, 2 * n + 2) if c < count]
    with open(f"{root}/data/{n}.json", "w") as out:
        json.dump({"text": f"Content of page {n} " * 20, "links": links}, out)
PY

port=$("$here/scripts/serve-site" start "$work/site" "$work/nginx")
root="http://127.0.0.1:$port/"

# Largest summed RSS (KiB) of the process `pid` and all below it, until it ends.
peak_tree_rss() {
  local pid=$1 peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(ps -e -o pid=,ppid=,rss= | awk -v top="$pid" '
      { parent[$1] = $2; rss[$1] = $3 }
      END { total = 0
            for (p in parent) { q = p
              while (q != "" && q != 0 && q != 1) { if (q == top) { total += rss[p]; break } q = parent[q] } }
            print total }')
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.1
  done
  echo "$peak"
}

run() {
  local name=$1
  shift
  mkdir -p "$work/$name/home" "$work/$name/tmp"
  local start end
  start=$(date +%s.%N)
  (cd "$work/$name" && HOME="$work/$name/home" XDG_DOCUMENTS_DIR="$work/$name/home" TMPDIR="$work/$name/tmp" \
    "$velmora" --mirror "$root" mirror "$@" 2>"$work/$name/stderr.txt" >/dev/null) &
  local pid=$!
  peak=$(peak_tree_rss "$pid")
  wait "$pid" || { echo "$name failed:" >&2; cat "$work/$name/stderr.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  wall=$(python3 -c "print(f'{$end - $start:.2f}')")
  saved=$(find "$work/$name/mirror/copy" -name 'p*.html' -o -name index.html | wc -l)
}

run plain
plain_wall=$wall plain_peak=$peak plain_saved=$saved
run rendered --render
rendered_line=$(grep 'rendered with scripts' "$work/rendered/stderr.txt" || true)
rendered=$(sed -n 's/.*rendered with scripts: \([0-9]*\) pages.*/\1/p' <<<"$rendered_line")
left=$(pgrep -f "$work/rendered/tmp" | wc -l || true)

printf '%-10s %8s %12s %14s %14s\n' run wall_s pages_saved rendered/s peak_MiB
printf '%-10s %8s %12s %14s %14s\n' plain "$plain_wall" "$plain_saved" - "$((plain_peak / 1024))"
printf '%-10s %8s %12s %14s %14s\n' rendered "$wall" "$saved" \
  "$(python3 -c "print(f'{${rendered:-0} / $wall:.2f}')")" "$((peak / 1024))"
echo "site: $pages pages; $rendered_line; browser processes left: $left"
