// The TLS side of builds without OpenSSL: a stream asked for TLS does not
// connect, rather than going out unencrypted.
#include "platform/TlsSession.h"

namespace platform {

bool TlsSession::Available() { return false; }

std::unique_ptr<TlsSession> TlsSession::Open(TcpSocket&, int, const QString&, const QString&, int,
                                             TlsStream::Failure& failure, QString& text) {
  failure = TlsStream::Failure::Unavailable;
  text.clear();
  return nullptr;
}

}  // namespace platform
