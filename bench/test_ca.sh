# Sourced by the benchmarks that serve HTTPS: test_ca FOLDER SUBJECT_ALT_NAME... makes a CA
# of this run (FOLDER/ca.pem) and a server certificate for the names given
# (FOLDER/cert.pem, FOLDER/key.pem), valid two days. Trusted only where the run names ca.pem.
test_ca() {
  local folder=$1
  shift
  printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$(IFS=,; echo "$*")" \
    >"$folder/server.ext"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Velmora bench CA' -keyout "$folder/ca-key.pem" \
    -out "$folder/ca.pem" -addext basicConstraints=critical,CA:TRUE 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=Velmora bench" -keyout "$folder/key.pem" \
    -out "$folder/server.csr" 2>/dev/null
  openssl x509 -req -days 2 -in "$folder/server.csr" -CA "$folder/ca.pem" -CAkey "$folder/ca-key.pem" \
    -CAcreateserial -extfile "$folder/server.ext" -out "$folder/cert.pem" 2>/dev/null
}
