#pragma once
// A UDP socket bound to a wildcard address, read without blocking: the
// receiving side of the boxes' announcements. The caller watches Fd() for
// readability (an event loop's notifier, or poll) and takes datagrams one at
// a time, as many as it chooses per wake-up.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace platform {

class UdpSocket {
 public:
  enum class Family { IPv4, IPv6 };
  enum class Recv {
    Got,       // one datagram in buf, its sender in sender
    Nothing,   // none waiting
    TooLarge,  // one datagram longer than the room given: taken and dropped
    Failed,
  };

  UdpSocket() = default;
  ~UdpSocket() { Close(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds the family's wildcard address (IPv6: IPv6 only) to port, 0 for
  // the system's pick. Returns 0 or the errno of the failure.
  int Bind(Family family, uint16_t port);
  void Close();

  int Fd() const { return fd_; }
  uint16_t LocalPort() const;
  // Takes one waiting datagram without blocking. sender is the source
  // address as text; IPv4 senders reaching an IPv6 socket read as IPv4.
  Recv Receive(char* buf, size_t cap, size_t& len, QString& sender);

 private:
  int fd_ = -1;
};

}  // namespace platform
