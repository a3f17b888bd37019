#pragma once
// The TLS side of a TlsStream, one per connection: made by shaking hands
// over a connected socket, then encrypting and decrypting over it. Each
// build has one maker (tls/OpenSslSession.cpp, or tls/NoTlsSession.cpp
// where OpenSSL is missing); only TlsStream uses it.
#include <QString>
#include <cstddef>
#include <memory>

#include "platform/TcpSocket.h"
#include "platform/TlsFailure.h"

namespace platform {

class TlsSession {
 public:
  using Io = TcpSocket::Io;

  static bool Available();
  // Shakes hands over socket within timeoutMs, every wait also ended by
  // cutFd (-1: none). nullptr on failure, with failure and text set (None
  // when the socket failed or was cut: its error() tells).
  static std::unique_ptr<TlsSession> Open(TcpSocket& socket, int cutFd, const QString& caFile, const QString& host,
                                          int timeoutMs, TlsFailure& failure, QString& text);

  virtual ~TlsSession() = default;
  virtual Io Write(const void* data, size_t len, int timeoutMs) = 0;
  virtual Io Read(void* buf, size_t cap, size_t& got, int timeoutMs) = 0;
  // Decrypted bytes are held and can be read at once.
  virtual bool HasPending() const = 0;
  // The close_notify, if it can leave without waiting.
  virtual void SayGoodbye() = 0;
  // TLS's words for why the last Read or Write failed (empty: the socket's).
  virtual QString ErrorText() const = 0;
};

}  // namespace platform
