#pragma once
// Why a TLS connection could not be made, in terms a person can act on:
// named by the stream that reports it and by the session that finds it.

namespace platform {

// None when TLS was not at fault (the socket's own failure tells then).
enum class TlsFailure {
  None,
  Unavailable,     // this build has no TLS
  CaFileUnusable,  // the CA file cannot be read or holds no certificate
  NotTrusted,      // the certificate does not chain to the CA file
  HostMismatch,    // the certificate is not made out to the host
  Certificate,     // refused for another reason (expired, not yet valid...)
  Handshake,       // no TLS from the peer: closed, timed out, not TLS at all
};

}  // namespace platform
