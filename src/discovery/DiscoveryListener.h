#pragma once
// Listens for the boxes' announcements on UDP port 5001 (IPv4 wildcard and,
// where the system has it, IPv6 wildcard) and hands each valid one to the
// directory of boxes heard. The sockets live on the window's thread, as
// does the directory.
//
// Anyone on the network can send to the port, at any rate: the listener
// reads a bounded batch per event-loop turn, so the window keeps answering
// under a flood, and the directory bounds what is kept.
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>
#include <vector>

#include "platform/UdpSocket.h"

namespace discovery {

class BoxDirectory;

constexpr quint16 kDiscoveryPort = 5001;

class DiscoveryListener : public QObject {
  Q_OBJECT
 public:
  // Datagrams read per socket before the event loop gets a turn (the
  // socket's notice comes again on the next turn while more is waiting).
  static constexpr int kBatch = 64;

  explicit DiscoveryListener(BoxDirectory &boxes, quint16 port = kDiscoveryPort);
  ~DiscoveryListener() override;

  // Binds the sockets; throws util::AppError with the socket's reason when
  // the IPv4 wildcard cannot be bound. IPv6 is used only where it binds.
  void Activate();
  // The IPv4 socket's port (the given one, or the system's pick for 0).
  quint16 Port() const;

  // One received datagram (the socket handler calls it; tests too): a valid
  // announcement goes to the directory under the sender's address; anything
  // else is dropped without a word.
  void onDatagram(const QByteArray &data, const QString &sender);

  // Datagrams taken off the sockets so far, valid or not.
  quint64 Received() const { return received_; }

 private:
  struct Socket {
    platform::UdpSocket udp;
    std::unique_ptr<QSocketNotifier> notifier;
  };
  void ReadPending(platform::UdpSocket &socket);

  BoxDirectory &boxes_;
  quint16 port_;
  std::vector<std::unique_ptr<Socket>> sockets_;
  quint64 received_ = 0;
};

}  // namespace discovery
