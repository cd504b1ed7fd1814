#pragma once

// Why a secure connection was refused, as the failure code both web engines record
// (failure_codes.h): both read OpenSSL's verdict on the certificate chain, so the same
// certificate gives the same code whichever engine met it.

namespace velmora {

// The code for a certificate that OpenSSL's chain check refused with `verify_result`
// (an X509_V_ERR_* value; X509_V_OK gives kTlsCertificateInvalid, as the check failed
// all the same).
int TlsVerifyFailureCode(long verify_result);

}  // namespace velmora
