#pragma once
// A printer's raw TCP port for tests: accepts connections on a loopback
// address and keeps what each connection sent as one job. A connection that
// sent nothing (a check that the port answers) is no job, as for a printer.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

namespace testsupport {

class JobSink : public QObject {
 public:
  // port 0: any free one.
  bool Listen(const QString& address, quint16 port = 0) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        const size_t slot = open_.size();
        open_.push_back({});
        connect(s, &QTcpSocket::readyRead, this, [this, s, slot] { open_[slot] += s->readAll(); });
        connect(s, &QTcpSocket::disconnected, this, [this, s, slot] {
          open_[slot] += s->readAll();
          if (!open_[slot].isEmpty()) jobs_.push_back(open_[slot]);
          s->deleteLater();
        });
      }
    });
    return server_.listen(QHostAddress(address), port);
  }
  int Port() const { return server_.serverPort(); }
  const std::vector<QByteArray>& Jobs() const { return jobs_; }  // finished ones, in order

 private:
  QTcpServer server_;
  std::vector<QByteArray> open_;
  std::vector<QByteArray> jobs_;
};

}  // namespace testsupport
