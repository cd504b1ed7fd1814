/*
 * Builds a throwaway certificate authority and one server certificate with the openssl
 * command-line tool. A self-signed CA comes first, then a server key with a signing request, then
 * the CA's signature over that request with an extensions file that names the hosts. Every call
 * goes through the shell, so all paths are quoted, and any non-zero exit throws with the tool's
 * output.
 */
#include "tests/support/test_ca.h"

#include <fstream>
#include <stdexcept>

#include "tests/support/shell_command.h"

namespace velmora::test {
namespace {

void Openssl(const std::string& arguments) {
  const ShellResult result = RunShell("openssl " + arguments);
  if (result.status != 0) throw std::runtime_error("openssl " + arguments + " failed: " + result.output);
}

std::string Quoted(const std::filesystem::path& path) {
  return ShellQuote(path.string());
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  TestCertificates made{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  const std::filesystem::path ca_key = folder / "ca-key.pem";
  const std::filesystem::path request = folder / "server.csr";
  const std::filesystem::path extensions = folder / "server.ext";
  // The server's names go in subjectAltName, the only place clients read them from.
  std::string alt_names;
  // For names {"localhost", "a.test"} this gives "DNS:localhost,DNS:a.test".
  for (const std::string& name : names) alt_names += (alt_names.empty() ? "DNS:" : ",DNS:") + name;
  std::ofstream(extensions) << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                               "extendedKeyUsage=serverAuth\nsubjectAltName="
                            << alt_names << "\n";
  // -nodes leaves the keys unencrypted so that no passphrase is asked for, and -days 2 makes the
  // certificates short-lived.
  Openssl("req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Velmora test CA' -keyout " + Quoted(ca_key) + " -out " +
          Quoted(made.authority) +
          " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
  // names.front() is read here, so at least one name is required; the first name also becomes the
  // subject's common name.
  Openssl("req -newkey rsa:2048 -nodes -subj " + ShellQuote("/CN=" + names.front()) + " -keyout " + Quoted(made.key) +
          " -out " + Quoted(request));
  // -CAcreateserial creates the serial-number file beside the CA when none exists, which the first
  // signing needs.
  Openssl("x509 -req -days 2 -in " + Quoted(request) + " -CA " + Quoted(made.authority) + " -CAkey " + Quoted(ca_key) +
          " -CAcreateserial -extfile " + Quoted(extensions) + " -out " + Quoted(made.server));
  return made;
}

}  // namespace velmora::test
