#!/usr/bin/env bash
# The offline copy of the Python documentation served by nginx on loopback, made by the
# built-in crawler (links converted for disk browsing), by `wget2 -r -l 0 -p -k -E` and by
# httrack in the same run. For each: pages whose links and resources all resolve inside
# the copy, pages, files and bytes saved, and the time taken.
#   bench/offline_copy_bench.sh [build folder]   (default: build/default)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the tools run inside the work folder.
build=$(cd "${1:-$here/build/default}" && pwd)
driver=$build/bench/offline_copy_driver
check=$here/bench/offline_copy_check.py
site=/usr/share/doc/python3.11/html
connections=7

[ -x "$driver" ] || { echo "missing $driver (build the offline_copy_driver target)" >&2; exit 1; }
[ -d "$site" ] || { echo "missing $site (package python3.11-doc)" >&2; exit 1; }
for tool in wget2 httrack nginx python3; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# shellcheck source=bench/serve_site.sh
source "$here/bench/serve_site.sh"

# Runs a command in $work and prints the seconds it took.
timed() {
  local start end
  start=$(date +%s.%N)
  (cd "$work" && "$@" >/dev/null 2>&1) || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

v_seconds=$(timed "$driver" "$url" "$work/velmora" $connections disk)
[ -d "$work/velmora" ] || echo "offline_copy_driver saved nothing" >&2
w_seconds=$(timed wget2 -q -r -l 0 -p -k -E --max-threads=$connections --no-robots -P "$work/wget2" "$url")
# Without its security limits httrack would hold itself to a slow rate on purpose.
h_seconds=$(timed httrack "$url" -O "$work/httrack" -q -c$connections -s0 -%v0 --disable-security-limits -%c1000)

report() {
  local name=$1 folder=$2 seconds=$3
  # shellcheck disable=SC2046
  set -- $(python3 "$check" "$folder" "${url%/}")
  printf '%-8s complete pages %6d of %6d   files %6d   bytes %11d   time %7.2f s\n' \
    "$name" "$2" "$4" "$6" "$8" "$seconds"
  eval "${name}_complete=$2"
}
report velmora "$work/velmora" "$v_seconds"
report wget2 "$work/wget2" "$w_seconds"
report httrack "$work/httrack" "$h_seconds"
# The ratio of complete pages, or "none complete" when the other tool has none.
ratio() {
  if [ "$2" -eq 0 ]; then echo "none complete"; else printf '%.3f' "$(echo "$1 / $2" | bc -l)"; fi
}
# shellcheck disable=SC2154
echo "complete pages velmora/wget2: $(ratio "$velmora_complete" "$wget2_complete")" \
  "  velmora/httrack: $(ratio "$velmora_complete" "$httrack_complete")"
