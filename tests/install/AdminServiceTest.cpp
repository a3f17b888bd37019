// A user the spooler refuses gets the queue through the desktop's printer
// administration service on the system bus: here a private bus with a
// stand-in for the service, and a private cupsd that wants a password for
// adding printers.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <cstdlib>

#include "ChildProcess.h"
#include "CupsFixture.h"
#include "install/CupsThread.h"
#include "install/DeviceUris.h"
#include "install/QueueMoves.h"
#include "install/Queues.h"
#include "install/SpoolerDrivers.h"

using namespace install;
using namespace std::chrono_literals;

namespace {

// A message bus of its own, taken as the system bus by this process. Set up
// before anything here asks for the system bus: the connection is kept.
class PrivateSystemBus {
 public:
  PrivateSystemBus() {
    const std::string socket = dir_.File("bus");
    QFile conf(QString::fromStdString(dir_.File("bus.conf")));
    if (!conf.open(QIODevice::WriteOnly)) return;
    conf.write(QByteArray("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD "
                          "D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/"
                          "busconfig.dtd\">\n"
                          "<busconfig>\n  <listen>unix:path=") +
               QByteArray::fromStdString(socket) +
               "</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n    <allow "
               "send_destination=\"*\"/>\n    <allow own=\"*\"/>\n"
               "    <allow receive_sender=\"*\"/>\n"
               "  </policy>\n</busconfig>\n");
    conf.close();
    ready_ = daemon_.Start("dbus-daemon", {"--config-file=" + dir_.File("bus.conf"), "--nofork", "--nopidfile"}) &&
             testsupport::WaitUntil([&] { return QFile::exists(QString::fromStdString(socket)); }, 30s);
    address_ = "unix:path=" + socket;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
  }
  bool ready() const { return ready_; }
  std::string Log() const { return daemon_.Log(); }

 private:
  testsupport::TempDir dir_;
  testsupport::ChildProcess daemon_;
  std::string address_;
  bool ready_ = false;
};

std::optional<install::spooler::QueueInfo> Queue(const QString &name) {
  for (const install::spooler::QueueInfo &q :
       CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); }))
    if (q.name == name) return q;
  return std::nullopt;
}

}  // namespace

TEST(AdminService, RefusedUserGetsTheQueueThroughTheService) {
  // cupsd first: it would talk to the bus given it, and this one is not the
  // system's.
  testsupport::CupsFixture cups;
  testsupport::CupsFixture::Options options;
  options.adminNeedsPassword = true;
  // New queues would stop on an error: the policy has to be asked for.
  options.cupsdDirectives = "ErrorPolicy stop-printer";
#ifdef RUZE_BACKEND_PATH
  options.extraBackend = RUZE_BACKEND_PATH;
#endif
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  PrivateSystemBus bus;
  ASSERT_TRUE(bus.ready()) << bus.Log();
  auto [drivers, status] = RequestSystemDrivers().Wait();
  ASSERT_TRUE(status.ok);
  QString ps;
  for (const PrinterModel &m : drivers)
    if (m.name == QLatin1String("Generic PostScript Printer")) ps = m.driverRef;
  ASSERT_FALSE(ps.isEmpty());
  const QString location = BoxLocation(QStringLiteral("Front desk"), QStringLiteral("127.0.0.1"));
  install::spooler::QueueRequest desk;
  desk.name = desk.info = QStringLiteral("Desk");
  desk.deviceUri = SocketUri(QStringLiteral("127.0.0.1"), 9100);
  desk.ppdName = ps;
  desk.location = location;
  // No such service on the bus: the spooler's refusal, with its advice.
  const QueueResult alone = MakeQueue(desk);
  EXPECT_FALSE(alone.ok);
  EXPECT_TRUE(alone.denied);
  EXPECT_FALSE(alone.throughAdminService);
  EXPECT_TRUE(alone.reason.contains(QLatin1String("usermod"))) << alone.reason.toStdString();

  // The user dismisses the authentication prompt: nothing is made, and both
  // refusals are told.
  {
    testsupport::ChildProcess refusing;
    ASSERT_TRUE(
        refusing.Start(testsupport::BinPath("admin_service_standin"), {"--cups", cups.LocalSocket(), "--refuse"}));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return refusing.Log().find("ready") != std::string::npos; }, 30s))
        << refusing.Log();
    const QueueResult r = MakeQueue(desk);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.throughAdminService);
    EXPECT_TRUE(r.reason.endsWith(QLatin1String("did not make it either: Not authorized"))) << r.reason.toStdString();
    EXPECT_FALSE(Queue(QStringLiteral("Desk")));
  }

  // A step after the add fails: the half-made queue is taken away again.
  {
    testsupport::ChildProcess failing;
    ASSERT_TRUE(failing.Start(testsupport::BinPath("admin_service_standin"),
                              {"--cups", cups.LocalSocket(), "--fail", "PrinterSetAcceptJobs"}));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return failing.Log().find("ready") != std::string::npos; }, 30s))
        << failing.Log();
    const QueueResult r = MakeQueue(desk);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.endsWith(QLatin1String("did not make it either: PrinterSetAcceptJobs failed")))
        << r.reason.toStdString();
    EXPECT_NE(failing.Log().find("PrinterDelete -x|Desk"), std::string::npos) << failing.Log();
    EXPECT_FALSE(Queue(QStringLiteral("Desk")));
  }

  // The user answers it: the queue is made as the spooler would have made it.
  testsupport::ChildProcess service;
  ASSERT_TRUE(service.Start(testsupport::BinPath("admin_service_standin"), {"--cups", cups.LocalSocket()}));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return service.Log().find("ready") != std::string::npos; }, 30s))
      << service.Log();
  const QueueResult r = MakeQueue(desk);
  ASSERT_TRUE(r.ok) << r.reason.toStdString() << service.Log() << cups.Log();
  EXPECT_TRUE(r.throughAdminService);
  const auto q = Queue(r.queueName);
  ASSERT_TRUE(q) << service.Log();
  EXPECT_EQ(q->deviceUri, desk.deviceUri);
  EXPECT_EQ(q->info, QStringLiteral("Desk"));
  EXPECT_EQ(q->location, location);
  EXPECT_TRUE(q->accepting);
  EXPECT_EQ(q->state, 3);
  EXPECT_FALSE(q->shared);
  EXPECT_EQ(q->errorPolicy, QStringLiteral("retry-job"));
  EXPECT_NE(service.Log().find("PrinterSetErrorPolicy -p|Desk|-o|printer-error-policy=retry-job"), std::string::npos)
      << service.Log();
  EXPECT_EQ(service.Log().find("PrinterAddOption"), std::string::npos) << service.Log();

  // The box moves: both queues for it are moved through the service, the
  // one that follows it by serial keeping its serial and port.
#ifdef RUZE_BACKEND_PATH
  install::spooler::QueueRequest follows = desk;
  follows.name = follows.info = QStringLiteral("Follows");
  follows.deviceUri = FollowUri(QStringLiteral("RZADMIN1"), QStringLiteral("127.0.0.1"), 9101);
  const QueueResult follow = MakeQueue(follows);
  ASSERT_TRUE(follow.ok) << follow.reason.toStdString() << service.Log() << cups.Log();
  const ActionResult moved = MoveQueues(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.5"));
  EXPECT_TRUE(moved.ok) << moved.message.toStdString() << service.Log();
  EXPECT_EQ(Queue(r.queueName)->deviceUri, QStringLiteral("socket://127.0.0.5:9100/?snmp=false"));
  EXPECT_EQ(Queue(follow.queueName)->deviceUri, QStringLiteral("ruze3://RZADMIN1/9101?host=127.0.0.5"));
  EXPECT_NE(service.Log().find("PrinterSetDevice -p|" + follow.queueName.toStdString()), std::string::npos)
      << service.Log();
#endif
}

// Each call the service authorises may bring up a prompt of its own: where
// its add leaves the queue ready, that add is the one call.
TEST(AdminService, OnlyTheStepsStillNeededAreAskedFor) {
  testsupport::CupsFixture cups;
  testsupport::CupsFixture::Options options;
  options.adminNeedsPassword = true;
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  PrivateSystemBus bus;
  ASSERT_TRUE(bus.ready()) << bus.Log();
  testsupport::ChildProcess service;
  ASSERT_TRUE(
      service.Start(testsupport::BinPath("admin_service_standin"), {"--cups", cups.LocalSocket(), "--add-ready"}));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return service.Log().find("ready") != std::string::npos; }, 30s))
      << service.Log();
  install::spooler::QueueRequest desk;
  desk.name = desk.info = QStringLiteral("Desk");
  desk.deviceUri = SocketUri(QStringLiteral("127.0.0.1"), 9100);
  desk.ppdName = kRawPpdName;
  const QueueResult r = MakeQueue(desk);
  ASSERT_TRUE(r.ok) << r.reason.toStdString() << service.Log() << cups.Log();
  EXPECT_TRUE(r.throughAdminService);
  const auto q = Queue(r.queueName);
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->accepting);
  EXPECT_EQ(q->state, 3);
  EXPECT_FALSE(q->shared);
  EXPECT_EQ(q->errorPolicy, QStringLiteral("retry-job"));
  const std::string log = service.Log();
  EXPECT_NE(log.find("PrinterAdd "), std::string::npos) << log;
  for (const char *step : {"PrinterSetEnabled", "PrinterSetAcceptJobs", "PrinterSetShared", "PrinterSetErrorPolicy"})
    EXPECT_EQ(log.find(step), std::string::npos) << step << "\n" << log;
}
