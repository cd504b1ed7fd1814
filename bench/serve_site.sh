# Sourced by the crawl benchmarks: serves the folder $site with nginx on a free loopback
# port, keeping its files in a new work folder. Sets $work and $url; the server stops and
# the work folder goes when the script exits.

serve_site_script="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/serve-site"
work=$(mktemp -d)
trap '"$serve_site_script" stop "$work"; rm -rf "$work"' EXIT
# Every request of a crawl may travel over one connection.
port=$("$serve_site_script" start --server-config 'keepalive_requests 100000;' "$site" "$work")
url=http://127.0.0.1:$port/
