#include "discovery/DiscoveryListener.h"

#include <QNetworkDatagram>
#include <QTreeWidget>

#include "protocol/DiscoveryDatagram.h"
#include "util/ErrorReport.h"

namespace discovery {

namespace {
// Larger datagrams never reach the handler.
constexpr qint64 kReceiveBuffer = 8192;
}  // namespace

void UpdateDeviceList(QTreeWidget& list, const QString& sender, const QString& text) {
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list.topLevelItem(i);
    if (item->text(0) == sender) {
      item->setText(1, text);
      return;
    }
  }
  list.addTopLevelItem(new QTreeWidgetItem(QStringList{sender, text}));
}

DiscoveryListener::DiscoveryListener(QTreeWidget& deviceList, quint16 port) : list_(deviceList), port_(port) {}

DiscoveryListener::~DiscoveryListener() = default;

void DiscoveryListener::Activate() {
  auto v4 = std::make_unique<QUdpSocket>();
  if (!v4->bind(QHostAddress::AnyIPv4, port_, QAbstractSocket::DontShareAddress)) {
    if (v4->error() == QAbstractSocket::AddressInUseError)
      throw SFunc::AppError(QStringLiteral("Could not bind socket. Address and port are already in use."));
    throw SFunc::AppError(v4->errorString());
  }
  sockets_.push_back(std::move(v4));
  auto v6 = std::make_unique<QUdpSocket>();
  if (v6->bind(QHostAddress::AnyIPv6, port_, QAbstractSocket::DontShareAddress)) sockets_.push_back(std::move(v6));
  for (auto& s : sockets_) {
    QUdpSocket* raw = s.get();
    connect(raw, &QUdpSocket::readyRead, this, [this, raw] { ReadPending(raw); });
  }
}

void DiscoveryListener::ReadPending(QUdpSocket* socket) {
  // readyRead comes again only once every pending datagram has been read.
  while (socket->hasPendingDatagrams()) {
    const qint64 size = socket->pendingDatagramSize();
    if (size > kReceiveBuffer) {
      socket->receiveDatagram(0);
      continue;
    }
    const QNetworkDatagram d = socket->receiveDatagram(kReceiveBuffer);
    if (!d.isValid()) continue;
    QHostAddress sender = d.senderAddress();
    bool mapped = false;
    const quint32 v4 = sender.toIPv4Address(&mapped);
    if (mapped) sender = QHostAddress(v4);
    idpsrvr1UDPRead(d.data(), sender.toString());
  }
}

void DiscoveryListener::idpsrvr1UDPRead(const QByteArray& data, const QString& peerIP) {
  const auto payload = ComPacket::DecodeAnnouncement(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
  if (!payload) return;
  // One character per byte: the text is kept as the bytes came.
  UpdateDeviceList(list_, peerIP, QString::fromLatin1(*payload));
}

}  // namespace discovery
