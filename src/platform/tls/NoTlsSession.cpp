// The TLS side of builds without OpenSSL: a stream asked for TLS does not
// connect, rather than going out unencrypted.
#include "platform/TlsSession.h"

namespace platform {

bool TlsSession::Available() { return false; }

std::unique_ptr<TlsSession> TlsSession::Open(TcpSocket&, int, const QString&, const QString&, int, TlsFailure& failure,
                                             QString& text) {
  failure = TlsFailure::Unavailable;
  text.clear();
  return nullptr;
}

}  // namespace platform
