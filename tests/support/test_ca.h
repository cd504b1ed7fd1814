#pragma once

// A certificate authority of a test's own, made with the openssl tool at run time, and
// one server certificate it signed for the host names a test serves: clients trust the
// test's sites through the authority's file alone, and nothing is kept in the tree.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

struct TestCertificates {
  std::filesystem::path authority;  // the CA certificate (PEM): what a client trusts
  std::filesystem::path server;     // the server certificate (PEM), for every name asked
  std::filesystem::path key;        // the server's private key (PEM)
};

// Writes the three files into `folder`. Throws std::runtime_error when openssl fails.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace velmora::test
