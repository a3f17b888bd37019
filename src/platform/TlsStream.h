#pragma once
// A client stream over the one TCP socket, encrypted with TLS when a CA file
// is given and plain otherwise, so that a protocol client reads and writes
// the same way over either. With TLS, the peer's certificate must chain to
// a certificate authority in the CA file and be made out to the host name
// (or address) connected to; anything else ends the handshake, and
// Failure() says why in terms a person can act on. Every wait keeps the
// socket's rules: bounded by its own time, ended at once by the watched
// cancellation.
//
// Builds without OpenSSL (RUZE_TLS off) carry no TLS: a stream asked for it
// fails to connect with Failure() Unavailable instead of going plain.
//
// One thread uses a stream at a time.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Cancellation.h"
#include "platform/TcpSocket.h"
#include "platform/TlsFailure.h"

namespace platform {

class TlsSession;

class TlsStream {
 public:
  using Io = TcpSocket::Io;
  using Wake = TcpSocket::Wake;

  // Why the last Connect failed on TLS's side.
  using Failure = TlsFailure;

  // Whether this build can make TLS connections at all.
  static bool Available();

  TlsStream();
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // TLS from the next Connect on, trusting the certificate authorities in
  // caFile (PEM); empty: plain TCP.
  void UseTls(const QString& caFile) { caFile_ = caFile; }
  bool UsesTls() const { return !caFile_.isEmpty(); }

  // As TcpSocket::WatchCancel; the handshake's waits watch it too.
  void WatchCancel(const Cancellation* cancel);

  // Connects, and with TLS shakes hands, the two within timeoutMs.
  bool Connect(const QString& host, uint16_t port, int timeoutMs);
  Io WriteAll(const void* data, size_t len, int timeoutMs);
  // As TcpSocket::ReadSome: the decrypted bytes with TLS.
  Io ReadSome(void* buf, size_t cap, size_t& got, int timeoutMs);
  // As TcpSocket::WaitReadable; with TLS also Readable at once while
  // decrypted bytes are waiting to be taken.
  Wake WaitReadable(int wakeFd, int timeoutMs) const;
  void Shutdown() { socket_.Shutdown(); }
  // Says goodbye to a TLS peer when that can go out at once, then closes.
  void Close();

  bool IsOpen() const { return socket_.IsOpen(); }
  bool Cancelled() const { return cut_ || socket_.Cancelled(); }
  Failure LastFailure() const { return failure_; }
  // For people: TLS's or the system's words for the last failure.
  QString ErrorText() const;

 private:
  TcpSocket socket_;
  QString caFile_;
  int cutFd_ = -1;
  std::unique_ptr<TlsSession> tls_;  // while a TLS connection is open
  Failure failure_ = Failure::None;
  bool cut_ = false;  // the handshake's wait was cut
  QString failureText_;
};

}  // namespace platform
