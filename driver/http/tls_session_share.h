#pragma once
// TLS sessions kept for the process: a new connection to a host the process spoke to before
// resumes that session instead of a full handshake. Every exchange still opens a connection of
// its own. One cache per trust store, so that a session verified against one store is never
// taken up by an exchange that trusts another.
#include <curl/curl.h>
#include <openssl/x509.h>

namespace halcyra {

// The libcurl share of the sessions of connections checked against `store`, made on first use
// and kept for the rest of the process (as the store is). Null when libcurl cannot make one:
// the exchange then goes without resumption.
CURLSH* TlsSessionShare(X509_STORE* store);
// Frees every share, as the module is unloaded with no exchange left to use one.
void ReleaseTlsSessionShares();

}  // namespace halcyra
