#!/usr/bin/env bash
# Checks that two builds of the program make the same offline copy and the same website
# data files of one site: each runs `velmora -scan -save -exit -hide` on a new project
# (all five data files written) against the site served by nginx on loopback, and the two
# results are compared byte for byte, except the times in the data files (<reto>,
# <doto>, <lastscanupdate>), which differ between any two runs. A third run of the first
# build shows whether a difference is stable at all. One connection by default: with
# several, the order in which workers meet files decides the order of list entries, so
# even two runs of one build differ (numbered names, KX_n, are hashes of their addresses
# and do not).
#   bench/compare_copies.sh <velmora before> <velmora after> [site folder] [link conversion] [connections]
#   defaults: the Python 3.11 documentation, "/" (upload; "\" for offline browsing), 1
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
before=$(realpath "$1")
after=$(realpath "$2")
site=$(cd "${3:-/usr/share/doc/python3.11/html}" && pwd)
conversion=${4:-/}
connections=${5:-1}

# shellcheck source=bench/serve_site.sh
source "$here/bench/serve_site.sh"

# Scans the site with one build into $work/<label>.
copy_with() {
  local program=$1 dir=$work/$2
  mkdir -p "$dir/copy" "$dir/documents/Harnwick/Velmora 2/config"
  printf '[TFormFront]\nALI_Options_SaveLoadSitemapDataOnly.Checked=0\n' \
    >"$dir/documents/Harnwick/Velmora 2/config/options.ini"
  printf '[Scanner]\nRootPath=%s\nSaveFilesPath=%s/copy/\nSaveFilesLinkConversion=%s\nMaxConnections=%s\n' \
    "$url" "$dir" "$conversion" "$connections" >"$dir/project.ini"
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DOCUMENTS_DIR="$dir/documents" \
    "$program" -scan -save -exit -hide ":$dir/project.ini" >/dev/null 2>&1) ||
    echo "$2: exit status $?" >&2
}

copy_with "$before" before
copy_with "$after" after
copy_with "$before" again

status=0
diff -r -q "$work/before/copy" "$work/again/copy" >/dev/null ||
  echo "note: two runs of the first build saved different files"
if diff -r -q "$work/before/copy" "$work/after/copy" >"$work/copy.diff"; then
  echo "saved files: identical ($(find "$work/before/copy" -type f | wc -l) files)"
else
  echo "saved files: DIFFERENT"; head -20 "$work/copy.diff"; status=1
fi

# A data file without its measured times and the time of the scan.
untimed() {
  sed -E -e 's#<(reto|doto)>[0-9]+</(reto|doto)>#<\1>-</\2>#g' \
    -e 's#<lastscanupdate>[^<]*<#<lastscanupdate>-<#' "$1"
}

same=0
for file in "$work/before/project"/*; do
  name=${file##*/}
  if [ ! -e "$work/after/project/$name" ]; then
    echo "data file missing after: $name"; status=1
  elif cmp -s <(untimed "$file") <(untimed "$work/after/project/$name"); then
    same=$((same + 1))
  else
    echo "data file differs: $name"; status=1
    cmp -s <(untimed "$file") <(untimed "$work/again/project/$name") ||
      echo "  (two runs of the first build differ on it too)"
  fi
done
for file in "$work/after/project"/*; do
  [ -e "$work/before/project/${file##*/}" ] || { echo "data file only after: ${file##*/}"; status=1; }
done
echo "data files: $same identical apart from measured times"
exit $status
