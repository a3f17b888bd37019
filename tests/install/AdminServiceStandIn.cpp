// A stand-in for the desktop's printer administration service
// (org.opensuse.CupsPkHelper.Mechanism) on a private bus: the real one needs
// the machine's system bus and its authentication agent. It does what that
// service does for the methods the tool calls, with the spooler's own
// command-line tools over the spooler's local socket, where it is an
// administrator. Every call is logged on standard output.
//   admin_service_standin --cups SOCKET [--refuse] [--fail METHOD] [--add-ready]
// --add-ready: the add leaves the queue enabled, accepting, private and
// retrying jobs, as a service may, so that nothing else needs asking.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QProcess>
#include <QStringList>
#include <cstdio>

class Mechanism : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.opensuse.CupsPkHelper.Mechanism")

 public:
  Mechanism(QString cupsSocket, bool refuse, QString failing, bool addReady)
      : cups_(std::move(cupsSocket)), refuse_(refuse), failing_(std::move(failing)), addReady_(addReady) {}

 public Q_SLOTS:
  QString PrinterAdd(const QString& name, const QString& uri, const QString& ppd, const QString& info,
                     const QString& location) {
    return Run("PrinterAdd", "lpadmin",
               QStringList{"-p", name, "-v", uri, "-m", ppd, "-D", info, "-L", location} + Ready());
  }
  QString PrinterAddWithPpdFile(const QString& name, const QString& uri, const QString& ppdFile, const QString& info,
                                const QString& location) {
    return Run("PrinterAddWithPpdFile", "lpadmin",
               QStringList{"-p", name, "-v", uri, "-P", ppdFile, "-D", info, "-L", location} + Ready());
  }
  QString PrinterSetEnabled(const QString& name, bool enabled) {
    return Run("PrinterSetEnabled", enabled ? "cupsenable" : "cupsdisable", {name});
  }
  QString PrinterSetAcceptJobs(const QString& name, bool enabled, const QString& reason) {
    QStringList args = {name};
    if (!enabled && !reason.isEmpty()) args << "-r" << reason;
    return Run("PrinterSetAcceptJobs", enabled ? "cupsaccept" : "cupsreject", args);
  }
  QString PrinterSetShared(const QString& name, bool shared) {
    return Run("PrinterSetShared", "lpadmin",
               {"-p", name, "-o", QStringLiteral("printer-is-shared=%1").arg(shared ? "true" : "false")});
  }
  QString PrinterAddOption(const QString& name, const QString& option, const QStringList& values) {
    return Run("PrinterAddOption", "lpadmin", {"-p", name, "-o", option + QLatin1Char('=') + values.join(',')});
  }
  QString PrinterSetErrorPolicy(const QString& name, const QString& policy) {
    return Run("PrinterSetErrorPolicy", "lpadmin", {"-p", name, "-o", "printer-error-policy=" + policy});
  }
  QString PrinterDelete(const QString& name) { return Run("PrinterDelete", "lpadmin", {"-x", name}); }
  QString PrinterSetDevice(const QString& name, const QString& uri) {
    return Run("PrinterSetDevice", "lpadmin", {"-p", name, "-v", uri});
  }

 private:
  QStringList Ready() const {
    if (!addReady_) return {};
    return {"-E", "-o", "printer-is-shared=false", "-o", "printer-error-policy=retry-job"};
  }
  QString Run(const char* method, const QString& program, const QStringList& args) {
    std::printf("%s %s\n", method, qPrintable(args.join(QLatin1Char('|'))));
    std::fflush(stdout);
    // The user dismissed the authentication prompt.
    if (refuse_) return QStringLiteral("Not authorized");
    if (failing_ == QLatin1String(method)) return QStringLiteral("%1 failed").arg(QLatin1String(method));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), cups_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000)) return program + QStringLiteral(" did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
  }

  QString cups_;
  bool refuse_;
  QString failing_;  // a method that fails (the spooler refused it)
  bool addReady_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const qsizetype at = args.indexOf(QStringLiteral("--cups"));
  if (at < 0 || at + 1 >= args.size()) {
    std::fprintf(stderr, "usage: admin_service_standin --cups SOCKET [--refuse] [--fail METHOD] [--add-ready]\n");
    return 2;
  }
  const qsizetype fail = args.indexOf(QStringLiteral("--fail"));
  Mechanism mechanism(args[at + 1], args.contains(QStringLiteral("--refuse")),
                      fail >= 0 && fail + 1 < args.size() ? args[fail + 1] : QString(),
                      args.contains(QStringLiteral("--add-ready")));
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected() || !bus.registerObject(QStringLiteral("/"), &mechanism, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.opensuse.CupsPkHelper.Mechanism"))) {
    std::fprintf(stderr, "cannot serve on the bus: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "AdminServiceStandIn.moc"
