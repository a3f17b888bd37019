#include "MQTTClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <cerrno>

namespace {

constexpr int kReceiveTimeoutMs = 1000;
constexpr int kSendTimeoutMs = 5000;
constexpr int kLastMessageId = 0xFFFE;

// Connects fd to the first address of host:port within timeoutMs.
bool ConnectBounded(int& fd, const QString& host, int port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const QByteArray service = QByteArray::number(port);
  if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &res) != 0 || !res) return false;
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, res->ai_addr, res->ai_addrlen);
  ::freeaddrinfo(res);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    do {
      rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    rc = (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) ? 0 : -1;
  }
  ::fcntl(fd, F_SETFL, flags);
  return rc == 0;
}

}  // namespace

TMQTTClient::TMQTTClient(const QString& Hostname, int Port, QObject* parent)
    : QObject(parent), FHostname(Hostname), FPort(Port) {}

TMQTTClient::~TMQTTClient() {
  StopReader();
  CloseSocket();
}

bool TMQTTClient::Connect() {
  if (FSocket >= 0) return false;
  const QByteArray packet = Mqtt::BuildConnect(ClientID, USER, PASS);
  FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FSocket < 0) return false;
  // A failed connect is not reported here: the CONNECT send below fails.
  if (ConnectBounded(FSocket, FHostname, FPort, connectTimeoutMs)) {
    const int one = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{kSendTimeoutMs / 1000, 0};
    ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  FisConnected = true;
  if (!SocketWrite(packet)) return false;
  StartReader();
  return true;
}

bool TMQTTClient::Disconnect() {
  if (!SocketWrite(Mqtt::BuildDisconnect())) return false;
  StopReader();
  CloseSocket();
  FisConnected = false;
  return true;
}

bool TMQTTClient::Publish(const QByteArray& Topic, const QByteArray& sPayload, bool Retain) {
  return SocketWrite(Mqtt::BuildPublish(Topic, sPayload, Retain));
}

int TMQTTClient::Subscribe(const QByteArray& Topic) {
  const int id = GetMessageID();
  SocketWrite(Mqtt::BuildSubscribe(uint16_t(id), Topic));
  return id;
}

int TMQTTClient::Unsubscribe(const QByteArray& Topic) {
  const int id = GetMessageID();
  SocketWrite(Mqtt::BuildUnsubscribe(uint16_t(id), Topic));
  return id;
}

bool TMQTTClient::PingReq() { return SocketWrite(Mqtt::BuildPingReq()); }

int TMQTTClient::GetMessageID() {
  const int id = FMessageID;
  // 0 is not a valid identifier, so the count starts over at 1.
  FMessageID = FMessageID >= kLastMessageId ? 1 : FMessageID + 1;
  return id;
}

bool TMQTTClient::SocketWrite(const QByteArray& data) {
  if (!FisConnected || FSocket < 0) return false;
  qsizetype sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(FSocket, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

void TMQTTClient::StartReader() {
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readerRunning_ = true;
  FReadThread = std::thread([this] { Execute(); });
}

void TMQTTClient::StopReader() {
  if (FReadThread.joinable()) {
    const char b = 1;
    while (::write(stopPipe_[1], &b, 1) < 0 && errno == EINTR) {
    }
    FReadThread.join();
  }
  for (int& fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TMQTTClient::CloseSocket() {
  if (FSocket >= 0) ::close(FSocket);
  FSocket = -1;
}

void TMQTTClient::Execute() {
  Mqtt::TMQTTDecoder decoder;
  char buf[4096];
  const int sock = FSocket;  // fixed for the life of this reader
  for (;;) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    const int r = ::poll(fds, 2, kReceiveTimeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents != 0) break;
    if (r == 0) continue;  // receive time-out: nothing arrived, keep waiting
    const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // closed by the peer or failed: nothing more will come
    decoder.Feed(buf, size_t(n));
    Mqtt::TMQTTMessage msg;
    Mqtt::DecodeStatus st;
    while ((st = decoder.Next(msg)) == Mqtt::DecodeStatus::Ok) {
      QMetaObject::invokeMethod(this, [this, msg] { HandleData(msg); }, Qt::QueuedConnection);
    }
    if (st == Mqtt::DecodeStatus::Malformed) {
      // The stream cannot be framed any more: end the connection, so that
      // later sends fail instead of talking to a confused peer.
      ::shutdown(sock, SHUT_RDWR);
      break;
    }
  }
  readerRunning_ = false;
}

void TMQTTClient::HandleData(const Mqtt::TMQTTMessage& msg) {
  // A body too short for its fields is dropped; the framing is intact.
  switch (msg.FixedHeader >> 4) {
    case Mqtt::CONNACK: {
      int code = 0;
      if (Mqtt::ParseConnAck(msg.Data, code) && OnConnAck) OnConnAck(this, code);
      break;
    }
    case Mqtt::PUBLISH: {
      QByteArray topic, payload;
      if (Mqtt::ParsePublish(msg.Data, topic, payload) && OnPublish) OnPublish(this, topic, payload);
      break;
    }
    case Mqtt::SUBACK: {
      int id = 0, qos = 0;
      if (Mqtt::ParseSubAck(msg.Data, id, qos) && OnSubAck) OnSubAck(this, id, qos);
      break;
    }
    case Mqtt::PINGRESP:
      if (OnPingResp) OnPingResp(this);
      break;
    default:
      // UNSUBACK included: the reader's event for it is not wired, so
      // OnUnSubAck never fires. Type 0 and the rest are ignored.
      break;
  }
}
