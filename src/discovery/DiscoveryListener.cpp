#include "discovery/DiscoveryListener.h"

#include <QTreeWidget>
#include <cerrno>
#include <cstring>

#include "protocol/DiscoveryDatagram.h"
#include "util/ErrorReport.h"

namespace discovery {

namespace {
// Larger datagrams never reach the handler.
constexpr size_t kReceiveBuffer = 8192;
}  // namespace

DiscoveryListener::DiscoveryListener(QTreeWidget& deviceList, quint16 port) : list_(deviceList), port_(port) {
  QAbstractItemModel* model = list_.model();
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    for (int row = first; row <= last; ++row) Forget(list_.topLevelItem(row));
  });
  connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    for (int row = first; row <= last; ++row) Learn(list_.topLevelItem(row));
  });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { Rebuild(); });
  Rebuild();
}

DiscoveryListener::~DiscoveryListener() = default;

void DiscoveryListener::Activate() {
  sockets_.clear();
  auto v4 = std::make_unique<Socket>();
  if (const int err = v4->udp.Bind(platform::UdpSocket::Family::IPv4, port_)) {
    if (err == EADDRINUSE) throw SFunc::AppError(tr("Could not bind socket. Address and port are already in use."));
    throw SFunc::AppError(QString::fromLocal8Bit(std::strerror(err)));
  }
  sockets_.push_back(std::move(v4));
  auto v6 = std::make_unique<Socket>();
  if (v6->udp.Bind(platform::UdpSocket::Family::IPv6, Port()) == 0) sockets_.push_back(std::move(v6));
  for (auto& s : sockets_) {
    Socket* raw = s.get();
    s->notifier = std::make_unique<QSocketNotifier>(raw->udp.Fd(), QSocketNotifier::Read);
    connect(s->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { ReadPending(raw->udp); });
  }
}

quint16 DiscoveryListener::Port() const { return sockets_.empty() ? port_ : sockets_.front()->udp.LocalPort(); }

void DiscoveryListener::ReadPending(platform::UdpSocket& socket) {
  char buf[kReceiveBuffer];
  QString sender;
  for (int n = 0; n < kBatch; ++n) {
    size_t len = 0;
    switch (socket.Receive(buf, sizeof buf, len, sender)) {
      case platform::UdpSocket::Recv::Nothing:
      case platform::UdpSocket::Recv::Failed:
        return;
      case platform::UdpSocket::Recv::TooLarge:
        ++received_;
        continue;
      case platform::UdpSocket::Recv::Got:
        ++received_;
        idpsrvr1UDPRead(QByteArray::fromRawData(buf, qsizetype(len)), sender);
        continue;
    }
  }
}

void DiscoveryListener::idpsrvr1UDPRead(const QByteArray& data, const QString& peerIP) {
  const auto payload = ComPacket::DecodeAnnouncement(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
  if (!payload) return;
  // One character per byte: the text is kept as the bytes came.
  const QString text = QString::fromLatin1(*payload);
  const auto found = index_.find(peerIP);
  if (found != index_.end()) {
    byAge_.splice(byAge_.end(), byAge_, found->age);
    if (found->item->text(1) != text) found->item->setText(1, text);
    return;
  }
  if (index_.size() >= kMaxBoxes && !byAge_.empty()) {
    QTreeWidgetItem* oldest = index_.value(byAge_.front()).item;
    delete list_.takeTopLevelItem(list_.indexOfTopLevelItem(oldest));  // Forget runs on the way
  }
  list_.addTopLevelItem(new QTreeWidgetItem(QStringList{peerIP, text}));  // Learn runs on the way
}

void DiscoveryListener::Learn(QTreeWidgetItem* item) {
  if (!item) return;
  const QString key = item->text(0);
  // An address listed twice (added by someone else): the first entry is the
  // one that gets the news.
  if (index_.contains(key)) return;
  index_.insert(key, Entry{item, byAge_.insert(byAge_.end(), key)});
  keyOf_.insert(item, key);
}

void DiscoveryListener::Forget(QTreeWidgetItem* item) {
  // By the key it was learnt under: its caption may have been changed since.
  const auto key = keyOf_.find(item);
  if (key == keyOf_.end()) return;
  const auto found = index_.find(*key);
  keyOf_.erase(key);
  if (found == index_.end() || found->item != item) return;
  byAge_.erase(found->age);
  index_.erase(found);
}

void DiscoveryListener::Rebuild() {
  index_.clear();
  keyOf_.clear();
  byAge_.clear();
  for (int i = 0; i < list_.topLevelItemCount(); ++i) Learn(list_.topLevelItem(i));
}

}  // namespace discovery
