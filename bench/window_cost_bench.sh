#!/usr/bin/env bash
# What the open window costs a scan: `velmora -scan -save -exit` on a new project's
# defaults, once with the window (offscreen platform, the live dashboard refreshing) and
# once with `-hide`, alternating, against the same site served by nginx on loopback.
# Prints each round's wall time and pages copied, then the medians and the window's cost
# in percent of the hidden run's time.
#   bench/window_cost_bench.sh [build folder] [site folder] [rounds]
#   defaults: build/default, the Python 3.11 documentation (python3.11-doc), 3 rounds
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
site=$(cd "${2:-/usr/share/doc/python3.11/html}" && pwd)
rounds=${3:-3}
velmora=$build/app/velmora

[ -x "$velmora" ] || { echo "missing $velmora (build the velmora target)" >&2; exit 1; }
for tool in nginx python3; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# shellcheck source=bench/serve_site.sh
source "$here/bench/serve_site.sh"

# One scan in a fresh folder; `$@` are the switches that choose the window or not.
# Sets $wall (seconds) and $files. A single connection try, as in the product bench: the
# site's few outside addresses cannot resolve here and their retry pauses would swamp
# what is compared. The program's own files stay in the work folder.
scan_round() {
  local dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir/copy" "$dir/documents" "$dir/config"
  printf '[Scanner]\nRootPath=%s\nSaveFilesPath=%s/copy/\nConnectTryCount=1\n' "$url" "$dir" >"$dir/project.ini"
  local start end
  start=$(date +%s.%N)
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_DOCUMENTS_DIR="$dir/documents" \
    XDG_CONFIG_HOME="$dir/config" "$velmora" -scan -save -exit "$@" ":$dir/project.ini" >/dev/null 2>&1) || true
  end=$(date +%s.%N)
  wall=$(python3 -c "print(f'{$end - $start:.2f}')")
  files=$(find "$dir/copy" -type f | wc -l)
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

window_times=()
hidden_times=()
printf '%-5s %-7s %8s %7s\n' round mode wall_s files
for round in $(seq "$rounds"); do
  scan_round
  window_times+=("$wall")
  printf '%-5s %-7s %8s %7s\n' "$round" window "$wall" "$files"
  scan_round -hide
  hidden_times+=("$wall")
  printf '%-5s %-7s %8s %7s\n' "$round" hidden "$wall" "$files"
done
w=$(median "${window_times[@]}")
h=$(median "${hidden_times[@]}")
printf 'median window %s s, hidden %s s, window cost %s %%\n' "$w" "$h" \
  "$(python3 -c "print(f'{($w - $h) / $h * 100:+.1f}')")"
