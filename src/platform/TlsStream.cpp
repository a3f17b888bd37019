/*
 * Makes one stream API over a TCP socket, either plain or wrapped in a TLS session that Connect
 * opens over that same socket. Each read, write and wait goes to the session while one is open,
 * and to the socket otherwise. WatchCancel should come before Connect so that the handshake
 * watches the same cancellation descriptor. Connect clears the failure state of the previous
 * attempt, and ErrorText reports whichever source failed most specifically.
 */
#include "platform/TlsStream.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/TlsSession.h"

namespace platform {

bool TlsStream::Available() { return TlsSession::Available(); }

TlsStream::TlsStream() = default;

TlsStream::~TlsStream() { Close(); }

void TlsStream::WatchCancel(const Cancellation* cancel) {
  // The descriptor is kept here for the handshake's own waits; -1 means no cancellation is
  // watched.
  cutFd_ = cancel ? cancel->Fd() : -1;
  socket_.WatchCancel(cancel);
}

bool TlsStream::Connect(const QString& host, uint16_t port, int timeoutMs) {
  Close();
  failure_ = Failure::None;
  failureText_.clear();
  cut_ = false;
  if (UsesTls() && !TlsSession::Available()) {
    failure_ = Failure::Unavailable;
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!socket_.Connect(host, port, timeoutMs)) return false;
  if (!UsesTls()) return true;
  // The handshake gets only what the TCP connect left of timeoutMs. For example, a 5000 ms bound
  // with a 1200 ms connect leaves 3800 ms for the handshake.
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  tls_ = TlsSession::Open(socket_, cutFd_, caFile_, host.trimmed(), timeoutMs - int(spent), failure_, failureText_);
  if (!tls_) {
    // Cut in the middle of the handshake: a cancelled connect like any other.
    cut_ = failure_ == Failure::None && !socket_.error();
    socket_.Close();
    return false;
  }
  return true;
}

TlsStream::Io TlsStream::WriteAll(const void* data, size_t len, int timeoutMs) {
  if (!tls_) return socket_.WriteAll(data, len, timeoutMs);
  return tls_->Write(data, len, timeoutMs);
}

TlsStream::Io TlsStream::ReadSome(void* buf, size_t cap, size_t& got, int timeoutMs) {
  if (!tls_) return socket_.ReadSome(buf, cap, got, timeoutMs);
  return tls_->Read(buf, cap, got, timeoutMs);
}

TlsStream::Wake TlsStream::WaitReadable(int wakeFd, int timeoutMs) const {
  // Decrypted bytes already held by the session do not make the descriptor readable, so waiting on
  // the socket here could stall with data in hand.
  if (tls_ && tls_->HasPending()) return Wake::Readable;
  return socket_.WaitReadable(wakeFd, timeoutMs);
}

void TlsStream::Close() {
  if (tls_) {
    // The goodbye is written through the socket, so it must go before the socket closes.
    tls_->SayGoodbye();
    tls_.reset();
  }
  socket_.Close();
}

QString TlsStream::ErrorText() const {
  // The precedence is a TLS failure from Connect, then a cut handshake, then the session's own
  // error, then the socket's.
  if (failure_ != Failure::None) return failureText_;
  if (cut_) return QString::fromUtf8(std::strerror(ECANCELED));
  if (tls_) {
    const QString why = tls_->ErrorText();
    if (!why.isEmpty()) return why;
  }
  return socket_.ErrorText();
}

}  // namespace platform
