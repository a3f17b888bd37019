// The client against a plain TCP peer on loopback that plays the broker byte
// by byte, so that exact and malformed packets can be fed to the reader.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <cctype>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "MessageRecorder.h"
#include "MqttClient.h"
#include "MqttLink.h"
#include "MqttTestUtil.h"
#include "platform/TcpSocket.h"
#include "protocol/Commands.h"
#include "protocol/Frame.h"

using mqtttest::Bytes;
using mqtttest::Hex;
using testsupport::WaitUntil;
using namespace std::chrono_literals;

namespace {

class Peer {
 public:
  // Any free port of 127.0.0.1 unless told otherwise.
  explicit Peer(const char *address = "127.0.0.1", int port = 0, int backlog = 4) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t len = sizeof a;
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listen_, backlog);
    ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Peer() {
    Close();
    ::close(listen_);
  }
  int port() const { return port_; }
  bool Accept() {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 3000) != 1) return false;
    conn_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return conn_ >= 0;
  }
  // Up to n bytes, whatever arrives within the wait; stops early at EOF.
  QByteArray Read(size_t n, int waitMs = 3000) {
    QByteArray out;
    while (size_t(out.size()) < n) {
      pollfd p{conn_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) != 1) break;
      char buf[512];
      const ssize_t got = ::recv(conn_, buf, std::min(sizeof buf, n - size_t(out.size())), 0);
      if (got <= 0) {
        eof_ = got == 0;
        break;
      }
      out.append(buf, got);
    }
    return out;
  }
  bool SawEof() {
    Read(1 << 16, 3000);
    return eof_;
  }
  void Write(const QByteArray &b) { ASSERT_EQ(::send(conn_, b.constData(), size_t(b.size()), MSG_NOSIGNAL), b.size()); }
  void Close() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
  }

 private:
  int listen_ = -1;
  int conn_ = -1;
  int port_ = 0;
  bool eof_ = false;
};

using Status = links::MqttClient::Status;
using links::mqtt::PacketType;

// One line per packet the client hands out, as the link reads it.
std::string Describe(const links::MqttClient::Incoming &p) {
  if (p.tooLarge) return "too large " + std::to_string(p.length);
  int a = 0, b = 0;
  QByteArray topic, payload;
  switch (p.type) {
    case PacketType::ConnAck:
      return links::mqtt::ParseConnAck(p.body, a) ? "connack " + std::to_string(a) : "short connack";
    case PacketType::Publish:
      return links::mqtt::ParsePublish(p.body, topic, payload)
                 ? "publish " + topic.toStdString() + " " + payload.toStdString()
                 : "short publish";
    case PacketType::SubAck:
      return links::mqtt::ParseSubAck(p.body, a, b) ? "suback " + std::to_string(a) + " " + std::to_string(b)
                                                    : "short suback";
    case PacketType::UnsubAck:
      return links::mqtt::ParseUnsubAck(p.body, a) ? "unsuback " + std::to_string(a) : "short unsuback";
    case PacketType::PingResp:
      return "pingresp";
    default:
      return "type " + std::to_string(int(p.type));
  }
}

// A client connected to the peer, CONNECT already taken off the wire.
struct Connected {
  explicit Connected(int wakeFd = -1) : client("127.0.0.1", uint16_t(peer.port()), wakeFd) {
    EXPECT_EQ(client.Connect({"abc", "u", ""}, 3000), Status::Done);
    EXPECT_TRUE(peer.Accept());
    connect = peer.Read(22);
  }
  // Every packet until the stream pauses for longer than quietMs.
  std::vector<std::string> ReceiveAll(int quietMs = 200) {
    std::vector<std::string> got;
    links::MqttClient::Incoming p;
    while ((last = client.Receive(p, quietMs)) == Status::Done) got.push_back(Describe(p));
    return got;
  }
  Peer peer;
  links::MqttClient client;
  QByteArray connect;
  Status last = Status::Done;
};

}  // namespace

TEST(MqttClient, SendsPacketsWithIdsFromOne) {
  Connected c;
  EXPECT_EQ(Hex(c.connect), Hex(Bytes({0x10, 0x14, 0x00, 0x04, 'M', 'Q', 'T',  'T',  0x04, 0xC2, 0x00,
                                       0x28, 0x00, 0x03, 'a',  'b', 'c', 0x00, 0x01, 'u',  0x00, 0x00})));
  EXPECT_TRUE(c.client.IsConnected());
  EXPECT_EQ(c.client.Connect({"abc", "u", ""}, 3000), Status::Failed) << "a client that holds a socket refuses";
  uint16_t id = 0;
  EXPECT_EQ(c.client.Subscribe("t", id), Status::Done);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Hex(c.peer.Read(8)), Hex(Bytes({0x82, 0x06, 0x00, 0x01, 0x00, 0x01, 't', 0x00})));
  EXPECT_EQ(c.client.Unsubscribe("t", id), Status::Done);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(Hex(c.peer.Read(7)), Hex(Bytes({0xA2, 0x05, 0x00, 0x02, 0x00, 0x01, 't'})));
  EXPECT_EQ(c.client.Publish("t", "x"), Status::Done);
  EXPECT_EQ(c.client.Publish("t", "x", true), Status::Done);
  EXPECT_EQ(c.client.PingReq(), Status::Done);
  EXPECT_EQ(Hex(c.peer.Read(14)),
            Hex(Bytes({0x30, 0x04, 0x00, 0x01, 't', 'x', 0x31, 0x04, 0x00, 0x01, 't', 'x', 0xC0, 0x00})));
  EXPECT_EQ(c.client.Disconnect(), Status::Done);
  EXPECT_EQ(Hex(c.peer.Read(2)), "E0 00");
  EXPECT_TRUE(c.peer.SawEof());
  EXPECT_FALSE(c.client.IsConnected());
  EXPECT_EQ(c.client.Disconnect(), Status::Failed) << "nothing to send on";
  EXPECT_EQ(c.client.Publish("t", "x"), Status::Failed);
}

// A send the broker can no longer take is an error the caller sees.
TEST(MqttClient, WriteErrorsAreReturned) {
  Connected c;
  c.peer.Close();
  EXPECT_TRUE(WaitUntil([&] { return c.client.Publish("t", "x") == Status::Failed; }, 3000ms));
  EXPECT_EQ(c.client.ErrorText().isEmpty(), false);
}

TEST(MqttClient, UnreachableBrokerFailsConnect) {
  int port;
  {
    Peer gone;  // a port that nobody listens on any more
    port = gone.port();
  }
  links::MqttClient client("127.0.0.1", uint16_t(port));
  EXPECT_EQ(client.Connect({"a", "", ""}, 3000), Status::Failed);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(client.Disconnect(), Status::Failed);
  links::MqttClient unresolvable("no-such-host.invalid", 61613);
  EXPECT_EQ(unresolvable.Connect({"a", "", ""}, 3000), Status::Failed);
}

// A broker behind a firewall that drops connection attempts: here a
// listener whose accept queue is full, so the kernel ignores the SYN.
// Connect gives up within its bound instead of the kernel's two minutes.
TEST(MqttClient, BrokerThatDropsConnectionAttemptsFailsWithinTheBound) {
  Peer full("127.0.0.1", 0, 0);
  platform::TcpSocket filler;  // completed by the kernel, never accepted
  ASSERT_TRUE(filler.Connect("127.0.0.1", uint16_t(full.port()), 3000));
  links::MqttClient client("127.0.0.1", uint16_t(full.port()));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(client.Connect({"a", "", ""}, 1500), Status::Failed);
  EXPECT_GE(t.elapsed(), 1400);
  EXPECT_LT(t.elapsed(), 1500 + 2000);
  EXPECT_EQ(client.Publish("t", "x"), Status::Failed);
}

TEST(MqttClient, HandsOutReceivedPacketsInOrder) {
  Connected c;
  c.peer.Write(Bytes({0x20, 0x02, 0x00, 0x00,                            // CONNACK 0
                      0x20, 0x01, 0x00,                                  // CONNACK with a 1-byte body
                      0x30, 0x07, 0x00, 0x03, 'a',  '/', 'b', 'h', 'i',  // PUBLISH a/b hi
                      0x30, 0x04, 0x00, 0x09, 'a',  'b',                 // topic length beyond the body
                      0x30, 0x03, 0x00, 0x01, 't',                       // PUBLISH t, empty payload
                      0x90, 0x03, 0x00, 0x01, 0x00,                      // SUBACK 1 QoS 0
                      0xB0, 0x02, 0x00, 0x02,                            // UNSUBACK 2
                      0x40, 0x02, 0x00, 0x01,                            // PUBACK
                      0xD0, 0x00}));                                     // PINGRESP
  const std::vector<std::string> expected = {"connack 0",     "short connack", "publish a/b hi",
                                             "short publish", "publish t ",    "suback 1 0",
                                             "unsuback 2",    "type 4",        "pingresp"};
  EXPECT_EQ(c.ReceiveAll(), expected);
  EXPECT_EQ(c.last, Status::TimedOut);
  EXPECT_TRUE(c.client.IsConnected());
}

// A message longer than any reply is reported by its length and skipped
// unread; the connection goes on.
TEST(MqttClient, OversizePublishIsReportedAndSkipped) {
  Connected c;
  const uint32_t body = links::MqttClient::kMaxPacketBody + 1;
  QByteArray big = Bytes({0x30, uint8_t(0x80 | (body & 0x7F)), uint8_t(0x80 | ((body >> 7) & 0x7F)),
                          uint8_t(body >> 14), 0x00, 0x01, 't'});
  big.append(QByteArray(int(body) - 3, 'x'));
  c.peer.Write(big + Bytes({0xD0, 0x00}));
  const std::vector<std::string> expected = {"too large " + std::to_string(body), "pingresp"};
  EXPECT_EQ(c.ReceiveAll(), expected);
  EXPECT_EQ(c.last, Status::TimedOut);
}

TEST(MqttClient, UnframeableStreamEndsTheConnection) {
  Connected c;
  // A fifth remaining-length byte, then a packet that must not be handed out.
  c.peer.Write(Bytes({0x30, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00, 0x01, 't', 0xD0, 0x00}));
  EXPECT_TRUE(c.ReceiveAll().empty());
  EXPECT_EQ(c.last, Status::Failed);
  EXPECT_TRUE(c.peer.SawEof());
}

TEST(MqttClient, PacketsBeforeTheEndOfTheStreamAreHandedOutThenClosed) {
  Connected c;
  c.peer.Write(Bytes({0x20, 0x02, 0x00, 0x00, 0x90}));  // CONNACK, then half a packet
  c.peer.Close();
  EXPECT_EQ(c.ReceiveAll(3000), std::vector<std::string>{"connack 0"});
  EXPECT_EQ(c.last, Status::Closed);
}

// Another thread ends a wait for the broker at once through the wake
// descriptor.
TEST(MqttClient, AWaitEndsWhenWoken) {
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(wake, 0);
  {
    Connected c(wake);
    Status got = Status::Done;
    std::atomic<bool> waiting{false};
    QElapsedTimer t;
    std::thread receiver([&] {
      waiting = true;
      links::MqttClient::Incoming p;
      got = c.client.Receive(p, 10000);
    });
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }, 2000ms));
    t.start();
    const uint64_t one = 1;
    ASSERT_EQ(::write(wake, &one, sizeof one), ssize_t(sizeof one));
    receiver.join();
    EXPECT_EQ(got, Status::Cancelled);
    EXPECT_LT(t.elapsed(), 200);
  }
  ::close(wake);
}

TEST(MqttLinkOpen, ClosesAConnectionThatNeverGotItsSubscription) {
  // A broker that takes CONNECT and SUBSCRIBE but never confirms: the failed
  // open must not leave the connection behind.
  Peer broker("127.0.0.42", 61613);
  links::MqttLink link(QString("SN9"), "127.0.0.42");
  link.SetTimes({.subAckWait = 300});
  QByteArray seen;
  bool eof = false;
  std::thread brokerSide([&] {
    if (!broker.Accept()) return;
    broker.Write(Bytes({0x20, 0x02, 0x00, 0x00}));  // CONNACK accepted
    seen = broker.Read(1 << 16);
    eof = broker.SawEof();
  });
  const protocol::LinkAnswer answer = link.Exchange("{}", 0ms);
  brokerSide.join();
  EXPECT_EQ(answer.outcome, protocol::Outcome::NotConnected);
  EXPECT_EQ(answer.message.toStdString(),
            "The Internet service 127.0.0.42 did not accept the connection; please try again later");
  // CONNECT (10 + 25 + 5 + 25 bytes: a client id of 23 bytes, user xyr, the
  // password of 23 bytes), SUBSCRIBE SN9@return (2 + 2 + 10 + 1), DISCONNECT.
  const QByteArray subscribe =
      Bytes({0x82, 0x0F, 0x00, 0x01, 0x00, 0x0A, 'S', 'N', '9', '@', 'r', 'e', 't', 'u', 'r', 'n', 0x00});
  EXPECT_TRUE(seen.startsWith(Bytes(
      {0x10, 0x41, 0x00, 0x04, 'M', 'Q', 'T', 'T', 0x04, 0xC2, 0x00, 0x28, 0x00, 0x17, 'r', 'u', 'z', 'e', '3', '-'})))
      << Hex(seen);
  EXPECT_TRUE(seen.mid(14 + 23).startsWith(Bytes({0x00, 0x03, 'x', 'y', 'r', 0x00, 0x17}))) << Hex(seen);
  EXPECT_TRUE(seen.endsWith(subscribe + Bytes({0xE0, 0x00}))) << Hex(seen);
  EXPECT_TRUE(eof);
}

// Each connection has a client id of its own: "ruze3-" and 17 random
// letters and digits, 23 characters, the most every broker must take.
TEST(MqttLinkOpen, ClientIdsDifferAndFitTheLimit) {
  const QByteArray a = links::MqttLink::NewClientId(), b = links::MqttLink::NewClientId();
  EXPECT_NE(a, b);
  for (const QByteArray &id : {a, b}) {
    EXPECT_EQ(id.size(), 23) << id.toStdString();
    EXPECT_TRUE(id.startsWith("ruze3-")) << id.toStdString();
    for (char ch : id.mid(6)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << id.toStdString();
  }
}

// The same firewall seen from a command: the exchange fails the way an
// unreachable broker does (no message of the link's own), within the
// connect bound.
TEST(MqttLinkOpen, BrokerThatDropsConnectionAttemptsFailsTheCommandWithinTheBound) {
  Peer full("127.0.0.43", 61613, 0);
  platform::TcpSocket filler;
  ASSERT_TRUE(filler.Connect("127.0.0.43", 61613, 3000));
  testsupport::MessageRecorder boxes;
  auto link = std::make_shared<links::MqttLink>(QString("SN9"), "127.0.0.43");
  link->SetTimes({.connectWait = 1000});
  protocol::BoxSession session(link);
  QElapsedTimer t;
  t.start();
  const protocol::Reply reply = protocol::get_system_info(session);
  EXPECT_EQ(reply.outcome, protocol::Outcome::NotConnected);
  EXPECT_EQ(reply.message.toStdString(),
            "The Internet service 127.0.0.43 cannot be reached; please check "
            "the network and try again");
  EXPECT_LT(t.elapsed(), 1000 + 2000);
  EXPECT_TRUE(boxes.messages().empty());
}
