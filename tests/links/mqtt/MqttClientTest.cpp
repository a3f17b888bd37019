// The client against a plain TCP peer on loopback that plays the broker byte
// by byte, so that exact and malformed packets can be fed to the reader.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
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

struct Events {
  std::vector<std::string> log;
  void Attach(links::MqttClient &c) {
    c.OnConnAck = [this](links::MqttClient *, int rc) { log.push_back("connack " + std::to_string(rc)); };
    c.OnPublish = [this](links::MqttClient *, const QByteArray &t, const QByteArray &p) {
      log.push_back("publish " + t.toStdString() + " " + p.toStdString());
    };
    c.OnSubAck = [this](links::MqttClient *, int id, int qos) {
      log.push_back("suback " + std::to_string(id) + " " + std::to_string(qos));
    };
    c.OnPingResp = [this](links::MqttClient *) { log.push_back("pingresp"); };
    c.OnUnSubAck = [this](links::MqttClient *, int id) { log.push_back("unsuback " + std::to_string(id)); };
    c.OnTooLargePublish = [this](links::MqttClient *, uint32_t n) { log.push_back("too large " + std::to_string(n)); };
  }
};

// A client connected to the peer, CONNECT already taken off the wire.
struct Connected {
  Peer peer;
  links::MqttClient client{"127.0.0.1", peer.port()};
  Events events;
  QByteArray connect;
  Connected() {
    events.Attach(client);
    client.ClientID = "abc";
    client.USER = "u";
    EXPECT_TRUE(client.Connect());
    EXPECT_TRUE(peer.Accept());
    connect = peer.Read(22);
  }
};

}  // namespace

TEST(MqttClient, SendsPacketsWithIdsFromOne) {
  Connected c;
  EXPECT_EQ(Hex(c.connect), Hex(Bytes({0x10, 0x14, 0x00, 0x04, 'M', 'Q', 'T',  'T',  0x04, 0xC2, 0x00,
                                       0x28, 0x00, 0x03, 'a',  'b', 'c', 0x00, 0x01, 'u',  0x00, 0x00})));
  EXPECT_TRUE(c.client.isConnected());
  EXPECT_FALSE(c.client.Connect()) << "a client that holds a socket refuses";
  EXPECT_EQ(c.client.Subscribe("t"), 1);
  EXPECT_EQ(Hex(c.peer.Read(8)), Hex(Bytes({0x82, 0x06, 0x00, 0x01, 0x00, 0x01, 't', 0x00})));
  EXPECT_EQ(c.client.Unsubscribe("t"), 2);
  EXPECT_EQ(Hex(c.peer.Read(7)), Hex(Bytes({0xA2, 0x05, 0x00, 0x02, 0x00, 0x01, 't'})));
  EXPECT_TRUE(c.client.Publish("t", "x"));
  EXPECT_TRUE(c.client.Publish("t", "x", true));
  EXPECT_TRUE(c.client.PingReq());
  EXPECT_EQ(Hex(c.peer.Read(14)),
            Hex(Bytes({0x30, 0x04, 0x00, 0x01, 't', 'x', 0x31, 0x04, 0x00, 0x01, 't', 'x', 0xC0, 0x00})));
  EXPECT_TRUE(c.client.Disconnect());
  EXPECT_EQ(Hex(c.peer.Read(2)), "E0 00");
  EXPECT_TRUE(c.peer.SawEof());
  EXPECT_FALSE(c.client.isConnected());
  EXPECT_FALSE(c.client.Disconnect()) << "nothing to send on";
  EXPECT_FALSE(c.client.Publish("t", "x"));
}

TEST(MqttClient, UnreachableBrokerFailsConnect) {
  int port;
  {
    Peer gone;  // a port that nobody listens on any more
    port = gone.port();
  }
  links::MqttClient client("127.0.0.1", port);
  EXPECT_FALSE(client.Connect());
  EXPECT_FALSE(client.ReaderRunning());
  EXPECT_FALSE(client.Disconnect());
  links::MqttClient unresolvable("no-such-host.invalid", 61613);
  EXPECT_FALSE(unresolvable.Connect());
}

// A broker behind a firewall that drops connection attempts: here a
// listener whose accept queue is full, so the kernel ignores the SYN.
// Connect gives up within its bound instead of the kernel's two minutes.
TEST(MqttClient, BrokerThatDropsConnectionAttemptsFailsWithinTheBound) {
  Peer full("127.0.0.1", 0, 0);
  platform::TcpSocket filler;  // completed by the kernel, never accepted
  ASSERT_TRUE(filler.Connect("127.0.0.1", uint16_t(full.port()), 3000));
  links::MqttClient client("127.0.0.1", full.port());
  client.connectTimeoutMs = 1500;
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(client.Connect());
  EXPECT_GE(t.elapsed(), 1400);
  EXPECT_LT(t.elapsed(), 1500 + 2000);
  EXPECT_FALSE(client.ReaderRunning());
  EXPECT_FALSE(client.Publish("t", "x"));
}

TEST(MqttClient, DispatchesReceivedPacketsAndDropsMalformedOnes) {
  Connected c;
  // Each malformed body is framed correctly, so it is dropped on its own and
  // the packets after it still arrive, in order.
  c.peer.Write(Bytes({0x20, 0x02, 0x00, 0x00,                            // CONNACK 0
                      0x20, 0x01, 0x00,                                  // CONNACK with a 1-byte body
                      0x20, 0x02, 0x00, 0x05,                            // CONNACK 5
                      0x30, 0x07, 0x00, 0x03, 'a',  '/', 'b', 'h', 'i',  // PUBLISH a/b hi
                      0x30, 0x01, 0x00,                                  // PUBLISH shorter than 2
                      0x30, 0x04, 0x00, 0x09, 'a',  'b',                 // topic length beyond the body
                      0x30, 0x03, 0x00, 0x01, 't',                       // PUBLISH t, empty payload
                      0x90, 0x03, 0x00, 0x01, 0x00,                      // SUBACK 1 QoS 0
                      0x90, 0x01, 0x00,                                  // short SUBACK
                      0xB0, 0x02, 0x00, 0x02,                            // UNSUBACK 2
                      0xB0, 0x01, 0x00,                                  // short UNSUBACK
                      0x00, 0x00,                                        // type 0: ignored
                      0x40, 0x02, 0x00, 0x01,                            // PUBACK: ignored
                      0xD0, 0x00}));                                     // PINGRESP
  const std::vector<std::string> expected = {"connack 0",  "connack 5",  "publish a/b hi", "publish t ",
                                             "suback 1 0", "unsuback 2", "pingresp"};
  EXPECT_TRUE(WaitUntil([&] { return c.events.log.size() >= expected.size(); }, 3000ms));
  QTest::qWait(50);  // nothing else may follow
  EXPECT_EQ(c.events.log, expected);
  EXPECT_TRUE(c.client.ReaderRunning());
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
  EXPECT_TRUE(WaitUntil([&] { return c.events.log.size() >= expected.size(); }, 3000ms));
  EXPECT_EQ(c.events.log, expected);
  EXPECT_TRUE(c.client.ReaderRunning());
}

TEST(MqttClient, UnframeableStreamEndsTheConnection) {
  Connected c;
  // A fifth remaining-length byte, then a packet that must not be delivered.
  c.peer.Write(Bytes({0x30, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00, 0x01, 't', 0xD0, 0x00}));
  EXPECT_TRUE(c.peer.SawEof());
  EXPECT_TRUE(WaitUntil([&] { return !c.client.ReaderRunning(); }, 3000ms));
  QTest::qWait(50);
  EXPECT_TRUE(c.events.log.empty());
}

TEST(MqttClient, ReaderStopsWhenThePeerCloses) {
  Connected c;
  c.peer.Write(Bytes({0x20, 0x02, 0x00, 0x00, 0x90}));  // CONNACK, then half a packet
  c.peer.Close();
  EXPECT_TRUE(WaitUntil([&] { return !c.client.ReaderRunning(); }, 3000ms));
  EXPECT_TRUE(WaitUntil([&] { return !c.events.log.empty(); }, 3000ms));
  EXPECT_EQ(c.events.log, std::vector<std::string>{"connack 0"});
}

TEST(MqttClient, DisconnectAndReleaseWhilePacketsWaitForTheUiThread) {
  // The reader hands packets over while this (UI) thread is busy and does not
  // process its events. Disconnect must still return at once, and packets
  // still queued for a released client must not reach its handlers.
  for (bool disconnectFirst : {true, false}) {
    int delivered = 0;
    {
      Connected c;
      c.client.OnPingResp = [&delivered](links::MqttClient *) { ++delivered; };
      QByteArray pings;
      for (int i = 0; i < 200; ++i) pings.append(Bytes({0xD0, 0x00}));
      c.peer.Write(pings);
      // Give the reader time to take the bytes and queue them; running
      // events here would deliver them, which is what must not happen.
      ::usleep(100 * 1000);
      QElapsedTimer d;
      d.start();
      if (disconnectFirst) {
        EXPECT_TRUE(c.client.Disconnect());
      }
      EXPECT_LT(d.elapsed(), 1500);
    }  // the client goes here, with its queued packets
    QTest::qWait(50);
    EXPECT_EQ(delivered, 0) << disconnectFirst;
  }
}

TEST(MqttLinkOpen, ClosesAConnectionThatNeverGotItsSubscription) {
  // A broker that takes CONNECT and SUBSCRIBE but never confirms: the failed
  // open must not leave the connection behind.
  Peer broker("127.0.0.42", 61613);
  links::MqttLink link(QString("SN9"), "127.0.0.42");
  link.SetTimes({.subAckWait = 300});
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(broker.Accept());
    broker.Write(Bytes({0x20, 0x02, 0x00, 0x00}));  // CONNACK accepted
  });
  EXPECT_FALSE(link.OpenMQTT());
  EXPECT_EQ(link.MQTTClient, nullptr);
  const QByteArray seen = broker.Read(1 << 16);
  // CONNECT (10 + 7 + 5 + 25 bytes: client id ruze3, user xyr, the password
  // of 23 bytes), SUBSCRIBE SN9@return (2 + 2 + 10 + 1), DISCONNECT.
  const QByteArray subscribe =
      Bytes({0x82, 0x0F, 0x00, 0x01, 0x00, 0x0A, 'S', 'N', '9', '@', 'r', 'e', 't', 'u', 'r', 'n', 0x00});
  EXPECT_TRUE(seen.startsWith(Bytes({0x10, 0x2F, 0x00, 0x04, 'M', 'Q', 'T',  'T',  0x04, 0xC2, 0x00, 0x28, 0x00,
                                     0x05, 'r',  'u',  'z',  'e', '3', 0x00, 0x03, 'x',  'y',  'r',  0x00, 0x17})))
      << Hex(seen);
  EXPECT_TRUE(seen.endsWith(subscribe + Bytes({0xE0, 0x00}))) << Hex(seen);
  EXPECT_TRUE(broker.SawEof());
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
  EXPECT_EQ(link->MQTTClient, nullptr);
  EXPECT_TRUE(boxes.messages().empty());
}
