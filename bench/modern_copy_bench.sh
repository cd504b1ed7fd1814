#!/usr/bin/env bash
# A documentation site of today served by nginx on loopback, copied for browsing from
# disk by velmora with a new project's defaults and by `wget2 -r -l 0 -p -k -E` in the
# same run; both copies counted the same way (bench/modern_copy_check.py): pages, web
# fonts and images saved, local references and those that lead nowhere.
#   bench/modern_copy_bench.sh [build folder] [site folder]
#   (defaults: build/default and /usr/share/doc/python3.11/html, package python3.11-doc;
#    rust-doc's /usr/share/doc/rust-doc/html has more fonts and SVG)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
site=${2:-/usr/share/doc/python3.11/html}
writer=$build/bench/new_project_file
velmora=$build/app/velmora
check=$here/bench/modern_copy_check.py

for program in "$writer" "$velmora"; do
  [ -x "$program" ] || { echo "missing $program (build the new_project_file and velmora targets)" >&2; exit 1; }
done
[ -d "$site" ] || { echo "missing $site" >&2; exit 1; }
for tool in wget2 nginx python3; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# shellcheck source=bench/serve_site.sh
source "$here/bench/serve_site.sh"

# The scan runs as a user would start it, with a home and documents folder of its own.
mkdir -p "$work/home" "$work/velmora"
"$writer" "$work/modern.ini" "$url" "$work/velmora" disk
(cd "$work" && HOME="$work/home" XDG_DOCUMENTS_DIR="$work/home" XDG_RUNTIME_DIR="$work/home" \
  "$velmora" -scan -exit -hide ":$work/modern.ini" >/dev/null 2>&1) || echo "velmora ended with an error" >&2
(cd "$work" && wget2 -q -r -l 0 -p -k -E --no-robots -P "$work/wget2" "$url" >/dev/null 2>&1) || true

printf '%-8s %s\n' velmora "$(python3 "$check" "$work/velmora" "$url")"
printf '%-8s %s\n' wget2 "$(python3 "$check" "$work/wget2" "$url")"
