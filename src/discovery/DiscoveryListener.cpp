/*
 * Binds the discovery port for IPv4 and, where it can, for IPv6, and reads datagrams whenever Qt's
 * event loop reports a socket readable. Each valid announcement is recorded in the BoxDirectory
 * under the sender's address. Activate drops the sockets of any earlier call before binding again.
 */
#include "discovery/DiscoveryListener.h"

#include <cerrno>
#include <cstring>

#include "discovery/BoxDirectory.h"
#include "protocol/DiscoveryDatagram.h"
#include "util/ErrorReport.h"

namespace discovery {

namespace {
// Larger datagrams never reach the handler.
constexpr size_t kReceiveBuffer = 8192;
}  // namespace

DiscoveryListener::DiscoveryListener(BoxDirectory &boxes, quint16 port) : boxes_(boxes), port_(port) {}

DiscoveryListener::~DiscoveryListener() = default;

void DiscoveryListener::Activate() {
  sockets_.clear();
  auto v4 = std::make_unique<Socket>();
  if (const int err = v4->udp.Bind(platform::UdpSocket::Family::IPv4, port_)) {
    // A port already in use gets a readable message, and any other error gets the system's text.
    // Either one throws, so IPv4 is required.
    if (err == EADDRINUSE) throw util::AppError(tr("Could not bind socket. Address and port are already in use."));
    throw util::AppError(QString::fromLocal8Bit(std::strerror(err)));
  }
  sockets_.push_back(std::move(v4));
  auto v6 = std::make_unique<Socket>();
  // Port() now reads the IPv4 socket's actual port, so with port 0 the IPv6 socket binds the same
  // port the system picked. A failure to bind IPv6 is ignored.
  if (v6->udp.Bind(platform::UdpSocket::Family::IPv6, Port()) == 0) sockets_.push_back(std::move(v6));
  for (auto &s : sockets_) {
    Socket *raw = s.get();
    // raw stays valid as long as sockets_ holds the socket, and the notifier lives inside that
    // same socket.
    s->notifier = std::make_unique<QSocketNotifier>(raw->udp.Fd(), QSocketNotifier::Read);
    connect(s->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { ReadPending(raw->udp); });
  }
}

quint16 DiscoveryListener::Port() const { return sockets_.empty() ? port_ : sockets_.front()->udp.LocalPort(); }

void DiscoveryListener::ReadPending(platform::UdpSocket &socket) {
  char buf[kReceiveBuffer];
  QString sender;
  // At most kBatch datagrams are read per notice, so a flood cannot keep the window's thread here;
  // the rest are read on later notices.
  for (int n = 0; n < kBatch; ++n) {
    size_t len = 0;
    switch (socket.Receive(buf, sizeof buf, len, sender)) {
      case platform::UdpSocket::Recv::Nothing:
      case platform::UdpSocket::Recv::Failed:
        return;
      // Oversized datagrams are counted but dropped.
      case platform::UdpSocket::Recv::TooLarge:
        ++received_;
        continue;
      case platform::UdpSocket::Recv::Got:
        ++received_;
        // fromRawData does not copy the bytes: the data lives in buf only until the next receive.
        onDatagram(QByteArray::fromRawData(buf, qsizetype(len)), sender);
        continue;
    }
  }
}

void DiscoveryListener::onDatagram(const QByteArray &data, const QString &sender) {
  const auto payload =
      protocol::DecodeAnnouncement(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
  // Invalid frames are dropped without a notice.
  if (payload) boxes_.Heard(sender, *payload);
}

}  // namespace discovery
