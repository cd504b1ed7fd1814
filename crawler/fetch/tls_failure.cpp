/*
 * Maps OpenSSL's chain-check result onto the crawler's TLS failure codes. It folds the
 * issuer-related results into one untrusted code and sends every other value, X509_V_OK included,
 * to the generic invalid code.
 */
#include "crawler/fetch/tls_failure.h"

#include <openssl/x509_vfy.h>

#include "crawler/fetch/failure_codes.h"

namespace velmora {

int TlsVerifyFailureCode(long verify_result) {
  switch (verify_result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return kTlsCertificateExpired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    // Host-name and IP-address mismatches share one code.
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return kTlsHostMismatch;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      return kTlsSelfSigned;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return kTlsUntrustedIssuer;
    default:
      return kTlsCertificateInvalid;
  }
}

}  // namespace velmora
