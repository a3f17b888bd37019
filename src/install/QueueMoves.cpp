#include "QueueMoves.h"

#include <QCoreApplication>
#include <QStringList>
#include <optional>

#include "install/CupsThread.h"
#include "install/DeviceUris.h"
#include "install/PrinterSetupTexts.h"
#include "install/Spooler.h"
#include "install/SpoolerRefusal.h"
#include "links/net/DeviceUri.h"
#include "platform/PrinterAdminBus.h"
#include "util/Ipv4Text.h"

namespace install {

namespace {

std::vector<install::spooler::QueueInfo> Queues() {
  return CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); });
}

// "socket://IP:" with the address as the queues are made with it.
QString SocketPrefix(const QString& ip) {
  const QString any = SocketUri(ip, 1);
  return any.left(any.lastIndexOf(QLatin1Char(':')) + 1);
}

// The port of a socket:// URI for the box at ip ("socket://IP:PORT", with or
// without a path and options) and the length of the URI up to it; port 0
// for any other URI.
std::pair<int, qsizetype> SocketPortAt(const QString& uri, const QString& ip) {
  const QString prefix = SocketPrefix(ip);
  if (!uri.startsWith(prefix)) return {0, 0};
  qsizetype end = prefix.size();
  while (end < uri.size() && uri[end].isDigit()) ++end;
  if (end < uri.size() && uri[end] != QLatin1Char('/') && uri[end] != QLatin1Char('?')) return {0, 0};
  bool ok = false;
  const int port = uri.mid(prefix.size(), end - prefix.size()).toInt(&ok);
  return ok && port > 0 && port <= 65535 ? std::make_pair(port, end) : std::make_pair(0, qsizetype(0));
}

}  // namespace

std::vector<QueueAtAddress> QueuesPrintingTo(const QString& ip) {
  std::vector<QueueAtAddress> out;
  if (!util::IsLegalIP(ip)) return out;
  for (const install::spooler::QueueInfo& q : Queues())
    if (const int port = SocketPortAt(q.deviceUri, ip).first) out.push_back({q.name, q.info, port});
  return out;
}

ActionResult MoveQueues(const QString& oldIp, const QString& newIp) {
  if (!util::IsLegalIP(oldIp) || !util::IsLegalIP(newIp)) return {false, PrinterSetupTexts::tr("Not an IPv4 address")};
  QStringList failed;
  std::optional<install::spooler::Status> refusal;  // the spooler's refusal of this user, once heard
  std::optional<bool> serviceThere;
  for (const install::spooler::QueueInfo& q : Queues()) {
    QString moved;
    if (const auto [port, end] = SocketPortAt(q.deviceUri, oldIp); port) {
      // The same port and options ("/?snmp=false"), the new address.
      moved = SocketPrefix(newIp) + q.deviceUri.mid(end - QString::number(port).size());
    } else if (std::optional<links::DeviceUri> follows = links::ParseDeviceUri(q.deviceUri.toStdString());
               follows && follows->host == oldIp.toStdString()) {
      // A queue that follows the box keeps its serial: only the hint of
      // where to ask first changes.
      follows->host = newIp.toStdString();
      moved = QString::fromStdString(links::FormatDeviceUri(*follows));
    } else {
      continue;
    }
    // Once the spooler refused this user, the rest go to the service at once.
    const install::spooler::Status s =
        refusal ? *refusal : CupsThread::Instance().Run([&] { return install::spooler::SetDeviceUri(q.name, moved); });
    if (s.ok) continue;
    QString why = RefusalText(s);
    if (s.denied) {
      refusal = s;
      // As when the queue was made: the desktop's administration service,
      // after the system's prompt, for a user the spooler refuses.
      if (!serviceThere)
        serviceThere = CupsThread::Instance().Run([] { return platform::PrinterAdminServiceAvailable(); });
      const platform::AdminResult through =
          *serviceThere
              ? CupsThread::Instance().Run([&] { return platform::SetDeviceUriThroughService(q.name, moved); })
              : platform::AdminResult{false, true, QString()};
      if (through.ok) continue;
      if (!through.unavailable)
        why += PrinterSetupTexts::tr("\nThe system's printer administration service did not move it either: %1")
                   .arg(through.error);
    }
    failed << QStringLiteral("%1: %2").arg(q.name, why);
  }
  if (!failed.isEmpty()) return {false, PrinterSetupTexts::tr("Not moved:\n") + failed.join(QLatin1Char('\n'))};
  return {true, {}};
}

}  // namespace install
