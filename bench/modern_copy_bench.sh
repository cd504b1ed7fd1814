#!/usr/bin/env bash
# Offline copies of a site of today, made by velmora with a new project's defaults and by
# its peers in the same run.
#
#   bench/modern_copy_bench.sh [build folder] [site folder]
#     A documentation site served by nginx on loopback over http, copied by velmora and by
#     `wget2 -r -l 0 -p -k -E`; both copies counted the same way (bench/modern_copy_check.py):
#     pages, web fonts and images saved, local references and those that lead nowhere,
#     and the wall time, CPU and peak RSS of each copy.
#     (defaults: build/default and /usr/share/doc/python3.11/html, package python3.11-doc;
#      rust-doc's /usr/share/doc/rust-doc/html has more fonts and SVG)
#
#   bench/modern_copy_bench.sh --fixture [build folder]
#     tests/fixtures/modern-web on three HTTPS hosts (HTTP/2, a test CA made here, names in
#     /etc/hosts: run as root), copied by `velmora --mirror`, by `wget2 --mirror -p -k -E -H`
#     and by HTTrack; each copy's pages are then opened from disk in headless Chromium with
#     the servers stopped (build target modern_copy_probe). Prints per tool: saved pages,
#     pages with a failed load, pages with any fault (blank image, missing font or style,
#     garbled text too), requests and connections the servers saw (and how many began with a full TLS handshake), wall time and CPU.
#     TOOLS="velmora wget2" in the environment runs only those (HTTrack takes seconds).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

fixture_cleanup() {
  "$here/scripts/serve-site" stop "$work/nginx"
  flock /etc/hosts sh -c "grep -vF '$tag' /etc/hosts >'$work/hosts'; cat '$work/hosts' >/etc/hosts"
  rm -rf "$work"
}

fixture_mode() {
  local build fixture=$here/tests/fixtures/modern-web
  build=$(cd "${1:-$here/build/default}" && pwd)
  local velmora=$build/app/velmora probe=$build/bench/modern_copy_probe
  local serve_site=$here/scripts/serve-site names=(www.fixture.test cdn.fixture.test fonts.fixture.test)
  for program in "$velmora" "$probe"; do
    [ -x "$program" ] || { echo "missing $program (build the velmora and modern_copy_probe targets)" >&2; exit 1; }
  done
  for tool in wget2 httrack nginx openssl chromium flock; do
    command -v $tool >/dev/null || { echo "missing $tool (scripts/install-deps installs it)" >&2; exit 1; }
  done
  [ -w /etc/hosts ] || { echo "the fixture's host names go into /etc/hosts: run as root" >&2; exit 1; }

  work=$(mktemp -d)
  tag="# velmora-bench $$"
  # Changed in place under the lock the tests take too; only this run's lines are removed.
  flock /etc/hosts sh -c "printf '127.0.0.1 www.fixture.test $tag\n127.0.0.2 cdn.fixture.test $tag\n127.0.0.3 fonts.fixture.test $tag\n' >>/etc/hosts"
  trap fixture_cleanup EXIT

  # A CA of this run and a certificate for the three names.
  # shellcheck source=bench/test_ca.sh
  source "$here/bench/test_ca.sh"
  test_ca "$work" "${names[@]/#/DNS:}"

  local port url
  port=$("$serve_site" start --access-log --tls "$work/cert.pem" "$work/key.pem" \
    --host www.fixture.test 127.0.0.1 "$fixture/www" "$fixture/www.conf" \
    --host cdn.fixture.test 127.0.0.2 "$fixture/cdn" "$fixture/cdn.conf" \
    --host fonts.fixture.test 127.0.0.3 "$fixture/fonts" "$fixture/fonts.conf" "$work/nginx")
  url=https://www.fixture.test:$port/

  # Each tool in turn; the requests it made are the log lines added meanwhile.
  local tool logged=0
  declare -A requests connections handshakes
  run_tool() {
    tool=$1
    shift
    /usr/bin/time -f '%e %U %S' -o "$work/time-$tool" "$@" >"$work/out-$tool" 2>&1 || echo "$tool ended with an error" >&2
    cat "$work"/nginx/access-*.log | tail -n +$((logged + 1)) >"$work/requests-$tool"
    logged=$(cat "$work"/nginx/access-*.log | wc -l)
    requests[$tool]=$(wc -l <"$work/requests-$tool")
    connections[$tool]=$(awk '{ print $1 "-" $2 }' "$work/requests-$tool" | sort -u | wc -l)
    # Connections that began with a full handshake (no TLS session resumed).
    handshakes[$tool]=$(awk '$4 != "r" { print $1 "-" $2 }' "$work/requests-$tool" | sort -u | wc -l)
  }
  mkdir -p "$work/home"
  local tools=${TOOLS:-velmora wget2 httrack}
  wanted() { [[ " $tools " == *" $1 "* ]]; }
  ! wanted velmora || run_tool velmora env HOME="$work/home" XDG_DOCUMENTS_DIR="$work/home" \
    XDG_RUNTIME_DIR="$work/home" SSL_CERT_FILE="$work/ca.pem" "$velmora" --mirror "$url" "$work/velmora"
  ! wanted wget2 || run_tool wget2 wget2 -q --mirror -p -k -E -H --domains="$(IFS=,; echo "${names[*]}")" \
    --ca-certificate="$work/ca.pem" -P "$work/wget2" "$url"
  ! wanted httrack || run_tool httrack httrack "$url" -O "$work/httrack" "+*.fixture.test/*" -n -q
  "$serve_site" stop "$work/nginx"
  # HTTrack's own start page and its images are no part of the copy.
  rm -f "$work/httrack/index.html" "$work/httrack/backblue.gif" "$work/httrack/fade.gif"

  printf '%-8s %6s %12s %11s %9s %12s %11s %7s %6s\n' tool pages failed_load incomplete requests connections \
    handshakes wall_s cpu_s
  local copy counts wall user sys
  for tool in $tools; do
    copy=$work/$tool
    [ "$tool" != velmora ] || copy=$work/velmora/copy
    mkdir -p "$copy"
    counts=$("$probe" "$copy" 2>"$work/faults-$tool")
    read -r wall user sys <"$work/time-$tool"
    # shellcheck disable=SC2086
    set -- $counts
    printf '%-8s %6s %12s %11s %9s %12s %11s %7s %6s\n' "$tool" "$2" "$4" "$6" "${requests[$tool]}" \
      "${connections[$tool]}" "${handshakes[$tool]}" "$wall" "$(awk "BEGIN { print $user + $sys }")"
  done
  if [ -n "${VERBOSE:-}" ]; then
    for tool in $tools; do echo "== $tool"; cat "$work/faults-$tool"; done
  fi
}

if [ "${1:-}" = --fixture ]; then
  shift
  fixture_mode "$@"
  exit 0
fi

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
# Wall time, CPU (user + system) and peak RSS of each copy, from /usr/bin/time.
timed() {
  local name=$1
  shift
  (cd "$work" && /usr/bin/time -f '%e %U %S %M' -o "$work/time-$name" "$@" >/dev/null 2>&1)
}
cost() {
  local wall user sys kib
  read -r wall user sys kib < <(tail -n 1 "$work/time-$1")
  echo "wall_s=$wall cpu_s=$(awk "BEGIN { print $user + $sys }") rss_kib=$kib"
}
timed velmora env HOME="$work/home" XDG_DOCUMENTS_DIR="$work/home" XDG_RUNTIME_DIR="$work/home" \
  "$velmora" -scan -exit -hide ":$work/modern.ini" || echo "velmora ended with an error" >&2
timed wget2 wget2 -q -r -l 0 -p -k -E --no-robots -P "$work/wget2" "$url" || true

printf '%-8s %s %s\n' velmora "$(python3 "$check" "$work/velmora" "$url")" "$(cost velmora)"
printf '%-8s %s %s\n' wget2 "$(python3 "$check" "$work/wget2" "$url")" "$(cost wget2)"
