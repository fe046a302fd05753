#pragma once
// The Russian texts of libcurl's results, which a cashier reads in place of libcurl's English.
#include <string>

namespace halcyra {

// The text for a libcurl result code; for a refused certificate (CURLE_PEER_FAILED_VERIFICATION)
// `verify_result`, the X509 verification result libcurl reports, says what is wrong with it.
// Empty for CURLE_OK and for codes outside libcurl's range.
std::string CurlFailureText(int code, long verify_result = 0);

}  // namespace halcyra
