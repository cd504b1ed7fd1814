# Sourced by the crawl benchmarks: serves the folder $site with nginx on a free loopback
# port, keeping its files in a new work folder. Sets $work and $url; the server stops and
# the work folder goes when the script exits.
# With serve_https=1 set before: HTTPS and HTTP/2 with a certificate for 127.0.0.1 from a
# CA of this run ($work/tls/ca.pem, trusted by nobody else), each request logged to
# $work/nginx/access-127.0.0.1.log with its connection and whether its TLS session was
# resumed (scripts/serve-site --access-log).

serve_site_script="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/serve-site"
work=$(mktemp -d)
trap '"$serve_site_script" stop "$work"; rm -rf "$work"' EXIT
# Every request of a crawl may travel over one connection.
if [ "${serve_https:-}" = 1 ]; then
  trap '"$serve_site_script" stop "$work/nginx"; rm -rf "$work"' EXIT
  # shellcheck source=bench/test_ca.sh
  source "$(dirname "${BASH_SOURCE[0]}")/test_ca.sh"
  mkdir -p "$work/tls"
  test_ca "$work/tls" IP:127.0.0.1
  echo 'keepalive_requests 100000;' >"$work/tls/server.conf"
  port=$("$serve_site_script" start --access-log --tls "$work/tls/cert.pem" "$work/tls/key.pem" \
    --host 127.0.0.1 127.0.0.1 "$site" "$work/tls/server.conf" "$work/nginx")
  url=https://127.0.0.1:$port/
else
  port=$("$serve_site_script" start --server-config 'keepalive_requests 100000;' "$site" "$work")
  url=http://127.0.0.1:$port/
fi
