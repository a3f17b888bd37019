// TLS through OpenSSL, over the tool's own socket: OpenSSL reads and writes
// through a BIO of ours that calls TcpSocket, so the descriptor stays
// non-blocking and every wait is one of the socket's (bounded, cut by the
// cancellation) instead of OpenSSL's.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/TlsSession.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using Io = TcpSocket::Io;

// A close_notify or a key update answered while reading: small writes that
// may wait this long for room in the socket.
constexpr int kSideWriteMs = 1000;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// What the BIO works on: the socket, and how long a write may wait now.
struct Wire {
  TcpSocket* socket = nullptr;
  int writeWaitMs = 0;
  bool eof = false;
};

int WireWrite(BIO* bio, const char* data, size_t len, size_t* written) {
  auto* wire = static_cast<Wire*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  size_t done = 0;
  const Io io = wire->socket->WriteAll(data, len, wire->writeWaitMs, &done);
  *written = done;
  if (done > 0 || io == Io::Done) return 1;
  // A write that found no room within its wait fails the TLS call: the
  // caller's bound has run out, so it is not worth a retry.
  return 0;
}

int WireRead(BIO* bio, char* buf, size_t cap, size_t* got) {
  auto* wire = static_cast<Wire*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  *got = 0;
  size_t n = 0;
  switch (wire->socket->ReadSome(buf, cap, n, 0)) {
    case Io::Done:
      *got = n;
      return n > 0 ? 1 : 0;
    case Io::TimedOut:
      BIO_set_retry_read(bio);
      return 0;
    case Io::Closed:
      wire->eof = true;
      return 0;
    case Io::Failed:
      break;
  }
  return 0;
}

long WireCtrl(BIO* bio, int cmd, long, void*) {
  switch (cmd) {
    case BIO_CTRL_FLUSH:
      return 1;  // every write goes straight to the socket
    case BIO_CTRL_EOF:
      return static_cast<Wire*>(BIO_get_data(bio))->eof ? 1 : 0;
    default:
      return 0;
  }
}

BIO_METHOD* WireMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "ruze3 socket");
    BIO_meth_set_write_ex(m, WireWrite);
    BIO_meth_set_read_ex(m, WireRead);
    BIO_meth_set_ctrl(m, WireCtrl);
    BIO_meth_set_create(m, [](BIO* b) {
      BIO_set_init(b, 1);
      return 1;
    });
    return m;
  }();
  return method;
}

// OpenSSL's words for the error at the top of its queue, if any.
QString OpenSslText() {
  const unsigned long e = ERR_peek_last_error();
  if (e == 0) return {};
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  // Only the reason: "error:0A00010B:SSL routines::wrong version number".
  const char* reason = text;
  for (const char* p = text; *p; ++p)
    if (*p == ':') reason = p + 1;
  return QString::fromUtf8(reason);
}

TlsFailure FailureOfVerify(long result) {
  switch (result) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_ERR_EMAIL_MISMATCH:
      return TlsFailure::HostMismatch;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
      return TlsFailure::NotTrusted;
    default:
      return TlsFailure::Certificate;
  }
}

struct CtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
  void operator()(SSL* s) const { SSL_free(s); }
};

class OpenSslSession final : public TlsSession {
 public:
  OpenSslSession(TcpSocket& socket, int cutFd) : cutFd_(cutFd) { wire_.socket = &socket; }

  bool Shake(const QString& caFile, const QString& host, int timeoutMs, TlsFailure& failure, QString& text);

  Io Write(const void* data, size_t len, int timeoutMs) override;
  Io Read(void* buf, size_t cap, size_t& got, int timeoutMs) override;
  // Decrypted bytes only: a record still arriving is the socket's to wait
  // for (SSL_has_pending would count it, and the reader would spin).
  bool HasPending() const override { return SSL_pending(ssl_.get()) > 0; }
  void SayGoodbye() override;
  QString ErrorText() const override { return error_; }

 private:
  // Waits for the socket's next bytes within deadline: Readable, TimedOut,
  // or Woken by the cut descriptor (Failed: the wait itself failed). The
  // wait says which: the time left after it cannot, for each wait in
  // between rounds it to whole milliseconds and may end one early.
  TcpSocket::Wake AwaitBytes(Clock::time_point deadline) const;
  // After a failed TLS call: Closed, TimedOut or Failed, with error_ set
  // when TLS itself failed.
  Io Failed(int sslError);

  Wire wire_;
  int cutFd_;
  std::unique_ptr<SSL_CTX, CtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
  bool broken_ = false;  // after a fatal error no close_notify may go
  QString error_;
};

TcpSocket::Wake OpenSslSession::AwaitBytes(Clock::time_point deadline) const {
  const int left = MsLeft(deadline);
  if (left == 0) return TcpSocket::Wake::TimedOut;
  return wire_.socket->WaitReadable(cutFd_, left);
}

bool OpenSslSession::Shake(const QString& caFile, const QString& host, int timeoutMs, TlsFailure& failure,
                           QString& text) {
  using Failure = TlsFailure;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  ERR_clear_error();
  ctx_.reset(SSL_CTX_new(TLS_client_method()));
  if (!ctx_) {
    failure = Failure::Handshake;
    text = OpenSslText();
    return false;
  }
  SSL_CTX_set_min_proto_version(ctx_.get(), TLS1_2_VERSION);
  // A broker that hangs up without a close_notify has still ended the
  // stream: MQTT's own framing tells a cut packet.
  SSL_CTX_set_options(ctx_.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(ctx_.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER, nullptr);
  // Read through Qt, so that the name is taken as the user wrote it.
  QFile file(caFile);
  QByteArray pem;
  if (file.open(QIODevice::ReadOnly)) pem = file.read(4 << 20);
  if (pem.isEmpty()) {
    failure = Failure::CaFileUnusable;
    text = file.errorString();
    return false;
  }
  {
    BIO* mem = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509_STORE* store = SSL_CTX_get_cert_store(ctx_.get());
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(mem, nullptr, nullptr, nullptr)) {
      added += X509_STORE_add_cert(store, cert);
      X509_free(cert);
    }
    BIO_free(mem);
    ERR_clear_error();  // the end of the PEM text is reported as an error
    if (added == 0) {
      failure = Failure::CaFileUnusable;
      text = QStringLiteral("no certificate in PEM form");
      return false;
    }
  }
  ssl_.reset(SSL_new(ctx_.get()));
  if (!ssl_) {
    failure = Failure::Handshake;
    text = OpenSslText();
    return false;
  }
  const QByteArray name = host.toUtf8();
  // An address is checked against the certificate's addresses, a name
  // against its names (and told to the peer, which may serve several).
  if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_.get()), name.constData()) != 1) {
    ERR_clear_error();
    SSL_set1_host(ssl_.get(), name.constData());
    SSL_set_tlsext_host_name(ssl_.get(), name.constData());
  }
  BIO* bio = BIO_new(WireMethod());
  BIO_set_data(bio, &wire_);
  SSL_set_bio(ssl_.get(), bio, bio);

  for (;;) {
    wire_.writeWaitMs = MsLeft(deadline);
    ERR_clear_error();
    const int r = SSL_connect(ssl_.get());
    if (r == 1) return true;
    const int e = SSL_get_error(ssl_.get(), r);
    const TcpSocket::Wake wake = e == SSL_ERROR_WANT_READ ? AwaitBytes(deadline) : TcpSocket::Wake::Failed;
    if (wake == TcpSocket::Wake::Readable) continue;
    broken_ = true;
    // Cut (in a wait, or in a write the socket ended): no failure of TLS's.
    if (wire_.socket->Cancelled() || (e == SSL_ERROR_WANT_READ && wake != TcpSocket::Wake::TimedOut)) {
      failure = Failure::None;
      return false;
    }
    const long verify = SSL_get_verify_result(ssl_.get());
    if (verify != X509_V_OK) {
      failure = FailureOfVerify(verify);
      text = QString::fromUtf8(X509_verify_cert_error_string(verify));
      return false;
    }
    failure = Failure::Handshake;
    text = e == SSL_ERROR_WANT_READ ? QString::fromUtf8(std::strerror(ETIMEDOUT))
           : wire_.eof              ? QStringLiteral("the peer closed the connection")
           : wire_.socket->error()  ? wire_.socket->ErrorText()
                                    : OpenSslText();
    return false;
  }
}

Io OpenSslSession::Failed(int sslError) {
  if (sslError == SSL_ERROR_ZERO_RETURN) return Io::Closed;
  broken_ = true;
  if (wire_.eof) return Io::Closed;
  if (!wire_.socket->error()) error_ = OpenSslText();
  return Io::Failed;
}

Io OpenSslSession::Write(const void* data, size_t len, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < len) {
    wire_.writeWaitMs = MsLeft(deadline);
    size_t n = 0;
    ERR_clear_error();
    const int r = SSL_write_ex(ssl_.get(), bytes + done, len - done, &n);
    if (r == 1) {
      done += n;
      continue;
    }
    const int e = SSL_get_error(ssl_.get(), r);
    // A write that meets a renegotiation's record waits for it like a read.
    if (e == SSL_ERROR_WANT_READ) {
      const TcpSocket::Wake wake = AwaitBytes(deadline);
      if (wake == TcpSocket::Wake::Readable) continue;
      if (wake == TcpSocket::Wake::TimedOut) return Io::TimedOut;
    }
    if (e == SSL_ERROR_SYSCALL && wire_.socket->error() == 0 && MsLeft(deadline) == 0) return Io::TimedOut;
    return Failed(e);
  }
  return Io::Done;
}

Io OpenSslSession::Read(void* buf, size_t cap, size_t& got, int timeoutMs) {
  got = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    wire_.writeWaitMs = kSideWriteMs;
    ERR_clear_error();
    const int r = SSL_read_ex(ssl_.get(), buf, cap, &got);
    if (r == 1) return Io::Done;
    const int e = SSL_get_error(ssl_.get(), r);
    if (e == SSL_ERROR_WANT_READ) {
      const TcpSocket::Wake wake = AwaitBytes(deadline);
      if (wake == TcpSocket::Wake::Readable) continue;
      if (wake == TcpSocket::Wake::TimedOut) return Io::TimedOut;
      error_ = QString::fromUtf8(std::strerror(ECANCELED));
      return Io::Failed;
    }
    return Failed(e);
  }
}

void OpenSslSession::SayGoodbye() {
  if (broken_ || !SSL_is_init_finished(ssl_.get())) return;
  wire_.writeWaitMs = 0;
  ERR_clear_error();
  SSL_shutdown(ssl_.get());
  ERR_clear_error();
}

}  // namespace

bool TlsSession::Available() { return true; }

std::unique_ptr<TlsSession> TlsSession::Open(TcpSocket& socket, int cutFd, const QString& caFile, const QString& host,
                                             int timeoutMs, TlsFailure& failure, QString& text) {
  auto session = std::make_unique<OpenSslSession>(socket, cutFd);
  if (!session->Shake(caFile, host, timeoutMs, failure, text)) return nullptr;
  return session;
}

}  // namespace platform
