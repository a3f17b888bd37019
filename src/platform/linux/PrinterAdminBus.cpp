#include "platform/PrinterAdminBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariant>

namespace platform {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterAdminBus)
};

const QString kService = QStringLiteral("org.opensuse.CupsPkHelper.Mechanism");
const QString kPath = QStringLiteral("/");
const QString kInterface = QStringLiteral("org.opensuse.CupsPkHelper.Mechanism");
constexpr int kBusQuestionMs = 3000;

// Whether there is a system bus to talk to at all. Where there is none (a
// build machine, a container) the bus library is not even started: it
// would only fail, after starting threads of its own.
bool SystemBusThere() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")) return true;
  return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket")) ||
         QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

// One method; the service answers with an error text, empty on success.
AdminResult Call(const QString& method, const QVariantList& args, int waitMs) {
  AdminResult r;
  if (!SystemBusThere()) {
    r.unavailable = true;
    r.error = Tr::tr("no system bus");
    return r;
  }
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    r.unavailable = true;
    r.error = Tr::tr("no system bus");
    return r;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(args);
  // The user may take a while to answer the authentication prompt.
  call.setInteractiveAuthorizationAllowed(true);
  const QDBusMessage reply = bus.call(call, QDBus::Block, waitMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    r.error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    r.unavailable = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
    return r;
  }
  const QString said = reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
  r.ok = said.isEmpty();
  r.error = said;
  return r;
}

}  // namespace

bool PrinterAdminServiceAvailable() {
  if (!SystemBusThere()) return false;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  auto ask = [&bus](const char* method, const QVariantList& args) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
    m.setArguments(args);
    const QDBusMessage reply = bus.call(m, QDBus::Block, kBusQuestionMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().first()
                                                                                      : QVariant();
  };
  // Running now, or started by the bus when first called.
  return ask("NameHasOwner", {kService}).toBool() || ask("ListActivatableNames", {}).toStringList().contains(kService);
}

AdminResult AddQueueThroughService(
    const AdminQueueRequest& q,
    const std::function<std::optional<AdminQueueState>(const QString& queue)>& stateAfterAdd, int waitMs) {
  AdminResult r =
      q.ppdFile.isEmpty()
          ? Call(QStringLiteral("PrinterAdd"), {q.name, q.deviceUri, q.ppdName, q.info, q.location}, waitMs)
          : Call(QStringLiteral("PrinterAddWithPpdFile"), {q.name, q.deviceUri, q.ppdFile, q.info, q.location}, waitMs);
  if (!r.ok) return r;
  // A queue that cannot be finished is taken away again: a stopped or
  // rejecting queue left behind would only collect jobs that never print.
  const std::optional<AdminQueueState> now = stateAfterAdd ? stateAfterAdd(q.name) : std::nullopt;
  QList<std::pair<QString, QVariantList>> steps;
  if (!now || !now->enabled) steps.append({QStringLiteral("PrinterSetEnabled"), {q.name, true}});
  if (!now || !now->accepting) steps.append({QStringLiteral("PrinterSetAcceptJobs"), {q.name, true, QString()}});
  if (!now || now->shared) steps.append({QStringLiteral("PrinterSetShared"), {q.name, false}});
  if (!q.errorPolicy.isEmpty() && (!now || now->errorPolicy != q.errorPolicy))
    steps.append({QStringLiteral("PrinterSetErrorPolicy"), {q.name, q.errorPolicy}});
  for (const auto& [method, args] : steps) {
    r = Call(method, args, waitMs);
    if (r.ok) continue;
    const AdminResult removed = Call(QStringLiteral("PrinterDelete"), {q.name}, waitMs);
    r.removedAgain = removed.ok;
    if (!removed.ok) r.error += QStringLiteral(" (%1)").arg(removed.error);
    return r;
  }
  return r;
}

AdminResult SetDeviceUriThroughService(const QString& queue, const QString& deviceUri, int waitMs) {
  return Call(QStringLiteral("PrinterSetDevice"), {queue, deviceUri}, waitMs);
}

}  // namespace platform
