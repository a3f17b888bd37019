#pragma once
// Listens for the boxes' announcements on UDP port 5001 (IPv4 wildcard and,
// where the system has it, IPv6 wildcard) and keeps one DeviceList entry per
// sender address. The sockets live on the UI thread, so the table is only
// touched there.
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <memory>
#include <vector>

class QTreeWidget;

namespace discovery {

constexpr quint16 kDiscoveryPort = 5001;

// Puts the announcement of sender into the table: the first entry with that
// caption gets the new text and keeps its place; otherwise a new entry is
// appended.
void UpdateDeviceList(QTreeWidget& list, const QString& sender, const QString& text);

class DiscoveryListener : public QObject {
  Q_OBJECT
 public:
  explicit DiscoveryListener(QTreeWidget& deviceList, quint16 port = kDiscoveryPort);
  ~DiscoveryListener() override;

  // Binds the sockets; throws SFunc::AppError with the socket's reason when
  // the IPv4 wildcard cannot be bound. IPv6 is used only where it binds.
  void Activate();

  // One received datagram (the socket handler calls it; tests too).
  void idpsrvr1UDPRead(const QByteArray& data, const QString& peerIP);

 private:
  void ReadPending(QUdpSocket* socket);
  QTreeWidget& list_;
  quint16 port_;
  std::vector<std::unique_ptr<QUdpSocket>> sockets_;
};

}  // namespace discovery
