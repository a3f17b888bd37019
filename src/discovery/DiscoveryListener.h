#pragma once
// Listens for the boxes' announcements on UDP port 5001 (IPv4 wildcard and,
// where the system has it, IPv6 wildcard) and keeps one DeviceList entry per
// sender address. The sockets live on the UI thread, so the table is only
// touched there.
//
// Anyone on the network can send to the port, at any rate and from made-up
// addresses: the listener reads a bounded batch per event-loop turn, finds
// an entry in constant time, and keeps at most kMaxBoxes entries, dropping
// the one heard from longest ago to make room.
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <list>
#include <memory>
#include <vector>

#include "platform/UdpSocket.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace discovery {

constexpr quint16 kDiscoveryPort = 5001;

class DiscoveryListener : public QObject {
  Q_OBJECT
 public:
  // Far more boxes than any network has; few enough that the table stays
  // usable and a flood of made-up senders costs bounded memory.
  static constexpr int kMaxBoxes = 1024;
  // Datagrams read per socket before the event loop gets a turn (the
  // socket's notice comes again on the next turn while more is waiting).
  static constexpr int kBatch = 64;

  // The table may be changed by others too (cleared, added to): the
  // listener follows.
  explicit DiscoveryListener(QTreeWidget& deviceList, quint16 port = kDiscoveryPort);
  ~DiscoveryListener() override;

  // Binds the sockets; throws SFunc::AppError with the socket's reason when
  // the IPv4 wildcard cannot be bound. IPv6 is used only where it binds.
  void Activate();
  // The IPv4 socket's port (the given one, or the system's pick for 0).
  quint16 Port() const;

  // One received datagram (the socket handler calls it; tests too): a valid
  // announcement puts its text into the sender's entry, which keeps its
  // place, or into a new entry at the end.
  void idpsrvr1UDPRead(const QByteArray& data, const QString& peerIP);

  // Datagrams taken off the sockets so far, valid or not.
  quint64 Received() const { return received_; }

 private:
  struct Entry {
    QTreeWidgetItem* item;
    std::list<QString>::iterator age;
  };
  struct Socket {
    platform::UdpSocket udp;
    std::unique_ptr<QSocketNotifier> notifier;
  };
  void ReadPending(platform::UdpSocket& socket);
  void Forget(QTreeWidgetItem* item);
  void Rebuild();
  void Learn(QTreeWidgetItem* item);

  QTreeWidget& list_;
  quint16 port_;
  std::vector<std::unique_ptr<Socket>> sockets_;
  QHash<QString, Entry> index_;             // by sender address
  QHash<QTreeWidgetItem*, QString> keyOf_;  // the address each entry was learnt under
  std::list<QString> byAge_;     // longest silent first
  quint64 received_ = 0;
};

}  // namespace discovery
