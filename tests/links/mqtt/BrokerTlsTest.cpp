// The broker session over TLS, against a private mosquitto with TLS
// listeners (127.0.38.1-3): certificates made for the run by the openssl
// command, the box on the broker's plain listener as boxes are.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <future>
#include <string>

#include "BrokerSession.h"
#include "DroppingListener.h"
#include "MosquittoBroker.h"
#include "QStringPrint.h"
#include "TempDir.h"
#include "platform/TlsStream.h"

using namespace mqtttest;
using protocol::Outcome;

namespace {

// Takes connections (the kernel completes them) and never says a word: a
// TLS handshake with it can only run out of time.
class MuteListener {
 public:
  MuteListener(const char *address, uint16_t port) : fd_(testsupport::ListenOn(address, port, 8)) {}
  ~MuteListener() {
    if (taken_ >= 0) ::close(taken_);
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Waits up to timeoutMs for a connection and holds it, saying nothing.
  bool Take(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    taken_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return taken_ >= 0;
  }

 private:
  const int fd_;
  int taken_ = -1;
};

links::BrokerSessionTimes Bounded() {
  links::BrokerSessionTimes t;
  t.connectWait = 1500;
  t.subAckWait = 1500;
  t.replyWait = 3000;
  return t;
}

}  // namespace

TEST(BrokerTls, TheBrokersCertificateDecidesAndEveryFailureIsBoundedAndSaid) {
  ASSERT_TRUE(platform::TlsStream::Available());
  testsupport::TempDir dir;
  TlsFiles files;
  std::string why;
  ASSERT_TRUE(MakeTlsFiles(dir, "IP:127.0.38.1", files, why)) << why;
  MosquittoBroker broker;
  // The second TLS listener serves the same certificate at an address it
  // is not made out to.
  ASSERT_TRUE(broker.StartWithTls("127.0.38.1", files, {"127.0.38.1", "127.0.38.2"})) << broker.Log();
  MuteListener mute("127.0.38.3", kTlsPort);
  ASSERT_TRUE(mute.ok());
  Responder box;
  ASSERT_TRUE(box.Start("127.0.38.1", "TLSBOX", {R"({"name":"tls"})"}));

  const links::BrokerSessionTimes times = Bounded();
  const struct {
    const char *what;
    const char *host;
    uint16_t port;  // 0: the usual one (8883 with a CA file)
    std::string caFile;
    Outcome outcome;
    const char *said;  // in the answer's message; nullptr: any
  } cases[] = {
      {"the CA that signed the broker's certificate", "127.0.38.1", 0, files.ca, Outcome::Ok, ""},
      {"a CA that signed nothing of the broker's", "127.0.38.1", 0, files.otherCa, Outcome::NotConnected,
       "certificate not trusted"},
      {"an address the certificate is not made out to", "127.0.38.2", 0, files.ca, Outcome::NotConnected,
       "host name mismatch"},
      {"TLS to the plain listener", "127.0.38.1", 61613, files.ca, Outcome::NotConnected, "TLS handshake failed"},
      // The broker hangs up at once: whether a send or the wait for the
      // broker's answer notices first decides the words.
      {"plain MQTT to the TLS listener", "127.0.38.1", kTlsPort, {}, Outcome::NotConnected, nullptr},
      {"a peer that never answers the handshake", "127.0.38.3", 0, files.ca, Outcome::NotConnected,
       "TLS handshake failed"},
      {"a CA file that is not there", "127.0.38.1", 0, dir.File("missing.pem"), Outcome::NotConnected,
       "cannot be used"},
      {"a CA file without a certificate", "127.0.38.1", 0, files.key, Outcome::NotConnected, "cannot be used"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    links::BrokerSettings settings{QString::fromLatin1(c.host), c.port, kToolUser, kToolPassword,
                                   QString::fromStdString(c.caFile)};
    links::BrokerSession session(settings, {"TLSBOX"}, links::kDefaultInFlight, times);
    QElapsedTimer clock;
    clock.start();
    const protocol::LinkAnswer answer = session.Exchange("TLSBOX", R"({"cmd":"get_system_info"})");
    EXPECT_EQ(answer.outcome, c.outcome) << answer.message;
    if (c.outcome == Outcome::Ok) {
      EXPECT_EQ(answer.bytes, QByteArray(R"({"name":"tls"})"));
    }
    if (c.said) {
      EXPECT_TRUE(answer.message.contains(QLatin1String(c.said))) << answer.message;
    }
    EXPECT_LT(clock.elapsed(), times.connectWait + times.subAckWait) << "bounded by the session's own waits";
  }
  EXPECT_EQ(box.Requests(), 1) << "only the trusted connection carried the request";

  // A reply longer than one TLS record (16 KB) comes whole, as do the next
  // ones on the same connection.
  const std::string longReply = "{\"log\":\"" + std::string(60000, 'x') + "\"}";
  Responder talkative;
  ASSERT_TRUE(talkative.Start("127.0.38.1", "TLSLONG", {longReply}));
  links::BrokerSession session(
      {QStringLiteral("127.0.38.1"), 0, kToolUser, kToolPassword, QString::fromStdString(files.ca)}, {"TLSLONG"},
      links::kDefaultInFlight, times);
  for (int i = 0; i < 3; ++i) {
    const protocol::LinkAnswer answer = session.Exchange("TLSLONG", "{}");
    ASSERT_EQ(answer.outcome, Outcome::Ok) << answer.message;
    EXPECT_EQ(answer.bytes.toStdString(), longReply);
  }
}

TEST(BrokerTls, ClosingEndsAHandshakeThatWaits) {
  MuteListener mute("127.0.38.4", kTlsPort);
  ASSERT_TRUE(mute.ok());
  testsupport::TempDir dir;
  TlsFiles files;
  std::string why;
  ASSERT_TRUE(MakeTlsFiles(dir, "IP:127.0.38.4", files, why)) << why;
  links::BrokerSessionTimes times;
  times.connectWait = 60000;  // far longer than the test may take
  links::BrokerSession session(
      {QStringLiteral("127.0.38.4"), 0, kToolUser, kToolPassword, QString::fromStdString(files.ca)}, {"TLSBOX"},
      links::kDefaultInFlight, times);
  auto asked = std::async(std::launch::async, [&] { return session.Exchange("TLSBOX", "{}"); });
  ASSERT_TRUE(mute.Take(5000)) << "the session connects, and its handshake waits for the mute peer";
  QElapsedTimer clock;
  clock.start();
  session.Close();
  EXPECT_LT(clock.elapsed(), 2000);
  ASSERT_EQ(asked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(asked.get().outcome, Outcome::Cancelled);
}
