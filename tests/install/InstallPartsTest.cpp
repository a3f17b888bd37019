// Device URIs, queue names, opening the printer settings, the programs a
// driver needs and the test page's words; the spooler here is an address
// where nothing listens.
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "install/DeviceUris.h"
#include "install/DriverPrograms.h"
#include "install/PrinterCatalogue.h"
#include "install/PrinterTools.h"
#include "install/QueueNameReservation.h"
#include "install/QueueNames.h"
#include "install/Queues.h"
#include "install/SpoolerDrivers.h"
#include "install/SpoolerRefusal.h"
#include "install/TestPage.h"

using namespace std::chrono_literals;
using namespace install;

namespace {

// CUPS_SERVER and PATH for one test, put back afterwards.
class ScopedEnv {
 public:
  // Saves the current value, if any, before overwriting it. The 1 passed to setenv replaces an
  // existing value.
  ScopedEnv(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Puts back the saved value, or removes the variable if there was none, so one test cannot leave
  // CUPS_SERVER or PATH set for the next.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Kept as a pointer, not copied, so the name passed in must outlive the object. String literals
  // do.
  const char *name_;
  // Empty when the variable was unset at construction. That is how an unset variable is told apart
  // from one set to an empty string.
  std::optional<std::string> old_;
};

}  // namespace

TEST(PrinterSetup, QueueNamesFromTypedNames) {
  struct Case {
    const char *typed;
    const char *queue;
  };
  // Each run of blanks and punctuation becomes one underscore, and such a run at either end is
  // dropped. Digits, -, _ and letters beyond ASCII stay. A name with nothing left becomes printer.
  const Case cases[] = {
      {"HP LaserJet 1020", "HP_LaserJet_1020"},
      {"  Office / 2nd floor #3 ", "Office_2nd_floor_3"},
      {"a\"b'c?d\\e@f%g,h\ti", "a_b_c_d_e_f_g_h_i"},
      {"Büro-Drucker_1.2", "Büro-Drucker_1_2"},
      {"HP LaserJet 4250 (PS)", "HP_LaserJet_4250_PS"},
      {"///", "printer"},
      {"", "printer"},
  };
  for (const Case &c : cases) EXPECT_EQ(QueueNameFor(QString::fromUtf8(c.typed)).toStdString(), c.queue) << c.typed;
  // 200 ü characters, each two UTF-8 bytes. The 63 kept make 126 bytes, so both bounds below hold.
  const QString longName = QueueNameFor(QString(200, QChar(0x00FC)));  // two bytes each in UTF-8
  EXPECT_LE(longName.toUtf8().size(), 127);
  EXPECT_EQ(longName.size(), 63);
}

// A queue made for a printer is named after the printer, not after the
// words its driver says of itself, and needs no quoting in a shell.
TEST(PrinterSetup, DefaultQueueNamesLeaveOutTheDriversWords) {
  struct Case {
    const char *driver;
    const char *queue;
  };
  const Case cases[] = {
      {"HP LaserJet 4250 Postscript (recommended)", "HP_LaserJet_4250"},
      {"Brother HL-L2360D series using brlaser v6", "Brother_HL-L2360D_series"},
      {"Generic PostScript Printer", "Generic_PostScript_Printer"},
      {"Epson Stylus Photo R300 - CUPS+Gutenprint v5.3.4", "Epson_Stylus_Photo_R300"},
      {"HP LaserJet 1020, hpcups 3.22.10", "HP_LaserJet_1020"},
      {"Generic PCL 5c Printer Foomatic/hpijs-pcl5c (recommended)", "Generic_PCL_5c_Printer"},
      {"Lexmark MS310dn PS3", "Lexmark_MS310dn"},
      {"Kyocera FS-1370DN (KPDL)", "Kyocera_FS-1370DN"},
      {"PostScript", "PostScript"},
  };
  for (const Case &c : cases) {
    // The cases show what PrinterNameOfDriver drops before QueueNameFor shapes the name. It drops
    // a parenthesized remark, a driver-package tail ("using …", "Foomatic/…", " - CUPS+…", ",
    // hpcups …") and a trailing Postscript or PS3. Mid-name PostScript, and a name made only of
    // such a word, stay.
    const QString queue = QueueNameFor(PrinterNameOfDriver(QString::fromUtf8(c.driver)));
    EXPECT_EQ(queue.toStdString(), c.queue) << c.driver;
  }
}

// An INF model is graded against the spooler's drivers as a printer is,
// by the device id its hardware ids carry.
TEST(PrinterSetup, InfModelsDeviceIdFromItsHardwareIds) {
  struct Case {
    const char *company, *model;
    QStringList ids;
    const char *deviceId;
  };
  // In the second case the hardware id's maker and model replace the file's HP and Windows name.
  // In the others, with a shortened id, ids of another form or none, the company and model given
  // are used as they stand.
  const Case cases[] = {
      {"Hewlett-Packard",
       "HP LaserJet 1020",
       {"USBPRINT\\Hewlett-PackardHP_La2B4E"},
       "MFG:Hewlett-Packard;MDL:HP LaserJet 1020;"},
      {"HP",
       "HP LJ 1020 (Windows name)",
       {"USBPRINT\\Hewlett-PackardHP_LaserJet_10209A3C"},
       "MFG:Hewlett-Packard;MDL:HP LaserJet 1020;"},
      {"Brother",
       "Brother HL-L2360D series",
       {"LPTENUM\\BrotherHL-L2360D_seri8F0C"},
       "MFG:Brother;MDL:Brother HL-L2360D series;"},
      {"Acme", "Acme L80", {"WSDPRINT\\AcmeL90", "Acme_L90"}, "MFG:Acme;MDL:Acme L80;"},
      {"Acme", "Acme L80", {}, "MFG:Acme;MDL:Acme L80;"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DeviceIdOfInfModel(QString::fromUtf8(c.company), QString::fromUtf8(c.model), c.ids).toStdString(),
              c.deviceId)
        << c.model;
  // Read from the model's line of the file.
  testsupport::TempDir dir;
  // The second case again, through LoadDriverFile. The hardware id is the field after the install
  // section on the model's line, and a later field (HP_LJ) does not replace it.
  QFile inf(QString::fromStdString(dir.File("hp.inf")));
  ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
  inf.write(
      "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n"
      "[Manufacturer]\nHP=HP\n[HP]\n\"HP LJ 1020\"=lj,"
      "USBPRINT\\Hewlett-PackardHP_LaserJet_10209A3C,HP_LJ\n");
  inf.close();
  ModelList models;
  ASSERT_TRUE(LoadDriverFile(inf.fileName(), models));
  ASSERT_EQ(models.Count(), 1);
  EXPECT_EQ(models.Snapshot()[0].deviceId, QStringLiteral("MFG:Hewlett-Packard;MDL:HP LaserJet 1020;"));
}

// The wait for the computer's queue-name lock: whoever was told that another
// install holds it also hears that the wait is over, however it ends (a lock
// that breaks after a wait still lets the installation go on).
TEST(PrinterSetup, TheQueueNameLocksWaitSaysWhenItIsOver) {
  using R = QueueNameReservation;
  const struct {
    const char *what;
    std::deque<R::Try> tries;
    int boundMs;
    R::Lock lock;
    // The callback's arguments in order: true when a wait begins, false when it ends. A lock taken
    // or refused at the first try says nothing.
    std::vector<bool> said;
  } cases[] = {
      {"free at once", {R::Try::Held}, 60000, R::Lock::Held, {}},
      {"let go after a wait", {R::Try::Taken, R::Try::Taken, R::Try::Held}, 60000, R::Lock::Held, {true, false}},
      {"unusable at once", {R::Try::Unusable}, 60000, R::Lock::Unusable, {}},
      {"broken after a wait", {R::Try::Taken, R::Try::Unusable}, 60000, R::Lock::Unusable, {true, false}},
      {"held past the bound", {R::Try::Taken}, 0, R::Lock::Busy, {true, false}},
  };
  for (const auto &c : cases) {
    std::deque<R::Try> tries = c.tries;
    std::vector<bool> said;
    // Never cancelled, so only the tries and the bound end the wait.
    const platform::Cancellation cancel;
    const R::Lock lock = R::WaitForLock(
        [&] {
          const R::Try next = tries.front();
          // The last answer stays at the front and is returned on every later try, so a case
          // ending in Taken stays taken.
          if (tries.size() > 1) tries.pop_front();
          return next;
        },
        c.boundMs, cancel, [&](bool waiting) { said.push_back(waiting); });
    EXPECT_EQ(lock, c.lock) << c.what;
    EXPECT_EQ(said, c.said) << c.what;
  }
}

TEST(PrinterSetup, DeviceUrisFromAddressPortAndSerial) {
  struct Case {
    const char *ip;
    int port;
    const char *serial;
    const char *uri;
  };
  const Case cases[] = {
      {"127.0.0.2", 9100, "", "socket://127.0.0.2:9100/?snmp=false"},
      {"010.0.0.1", 9101, "", "socket://8.0.0.1:9101/?snmp=false"},
      {"127.0.0.2", 9100, "RZ0001", "ruze3://RZ0001/9100?host=127.0.0.2"},
      {"127.0.0.2", 9100, "RZ 0001", ""},
      {"127.0.0", 9100, "", ""},
      {"255.255.255.255", 9100, "", ""},
      {"127.0.0.2", 0, "", ""},
      {"127.0.0.2", 65536, "RZ0001", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DeviceUriFor(QString::fromUtf8(c.ip), c.port, QString::fromUtf8(c.serial)).toStdString(), c.uri)
        << c.ip << " " << c.port << " " << c.serial;

  // Without a reachable spooler nothing is made, and nothing hangs.
  ScopedEnv server("CUPS_SERVER", "127.0.0.1:1");
  // An unreachable spooler counts as no name being taken.
  EXPECT_FALSE(IsPrinterNameTaken(QStringLiteral("anything")));
  install::spooler::QueueRequest request;
  request.name = QStringLiteral("P");
  request.deviceUri = SocketUri(QStringLiteral("127.0.0.3"), 9102);
  request.ppdName = kRawPpdName;
  const QueueResult r = MakeQueue(request);
  EXPECT_FALSE(r.ok);
  // The reason opens with the user-facing summary and also carries the lower-level cause.
  EXPECT_TRUE(r.reason.startsWith(QLatin1String("The print spooler is not running"))) << r.reason.toStdString();
  EXPECT_TRUE(r.reason.contains(QLatin1String("Cannot reach the print spooler"))) << r.reason.toStdString();
}

TEST(PrinterSetup, OpensSettingsToolElseWebPageElseSays) {
  ScopedEnv server("CUPS_SERVER", "127.0.0.1:1");
  testsupport::TempDir bin;
  const std::string argsFile = bin.File("args");
  // A fake tool of this name in bin writes its arguments, one per line, to args. PATH then decides
  // whether it is found.
  const std::string tool = bin.File("system-config-printer");
  {
    QFile f(QString::fromStdString(tool));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // printf '%s\n' "$@" prints each argument on its own line and overwrites args on every run.
    f.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > ") + argsFile.c_str() + "\n");
    // Without the execute bits a PATH search would not find the script as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther | QFile::ReadOther);
  }
  testsupport::TempDir empty;
  struct Case {
    const char *what;
    std::string path;
    bool opener;
    bool ok;
    const char *opened;  // what the tool or the browser was given
  };
  // The web page is the spooler's host and port from CUPS_SERVER, then /printers/ and the queue
  // name.
  const Case cases[] = {
      {"tool installed", bin.path(), true, true, "--configure-printer\nMy_Printer\n"},
      {"no tool: the spooler's page", empty.path(), true, true, "http://127.0.0.1:1/printers/My_Printer"},
      {"neither", empty.path(), false, false, ""},
  };
  for (const Case &c : cases) {
    // PATH is replaced whole for each case, so only the fake tool or nothing can be found. It is
    // restored when the iteration ends.
    ScopedEnv path("PATH", c.path);
    // Removed so a leftover from an earlier case cannot satisfy the wait below.
    QFile::remove(QString::fromStdString(argsFile));
    QString browsed;
    const UrlOpener opener = [&browsed](const QUrl &u) {
      browsed = u.toString();
      return true;
    };
    EXPECT_EQ(PrinterToolInstalled(), c.path == bin.path()) << c.what;
    // An empty UrlOpener means there is no way to open a page. With no tool as well the call
    // fails, yet it still returns a message.
    const ActionResult r = OpenPrinterProperties(QStringLiteral("My_Printer"), c.opener ? opener : UrlOpener());
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_FALSE(r.message.isEmpty()) << c.what;
    std::string got = browsed.toStdString();
    // When the tool is found the page opener is not used, so got comes from the script's output
    // instead.
    if (c.path == bin.path()) {
      QFile args(QString::fromStdString(argsFile));
      // The call can return before the script has written anything, so this polls for up to 10
      // seconds for a non-empty args file.
      ASSERT_TRUE(testsupport::WaitUntil([&] { return args.exists() && args.size() > 0; }, 10s)) << c.what;
      ASSERT_TRUE(args.open(QIODevice::ReadOnly));
      got = args.readAll().toStdString();
    }
    EXPECT_EQ(got, c.opened) << c.what;
  }
}

// The advice about rights names the group cupsd lets administer printers.
TEST(PrinterSetup, AdminGroupComesFromTheSpoolersSystemGroup) {
  testsupport::TempDir dir;
  const struct {
    const char *conf;
    const char *group;
  } cases[] = {
      {"# comment\nSystemGroup lpadmin\n", "lpadmin"},
      {"systemgroup   nosuchgroup-ruze root   sys\n", "sys"},
      {"SystemGroup root\n", "root"},
      {"LogLevel warn\n", "lpadmin"},
  };
  for (const auto &c : cases) {
    QFile f(QString::fromStdString(dir.File("cups-files.conf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.conf);
    f.close();
    // The folder holding cups-files.conf is passed, not the file.
    EXPECT_EQ(SpoolerAdminGroup(QString::fromStdString(dir.File(""))), QString::fromLatin1(c.group)) << c.conf;
  }
}

// What a driver needs to run, read from its PPD: a filter per *cupsFilter
// line, and the pipeline steps of a Foomatic command line with the IJS
// server Ghostscript starts.
TEST(DriverPrograms, ReadFromThePpdAndLookedFor) {
  // *cupsFilter gives its program as the last word, and *cupsFilter2 does the same after two types
  // and a cost. A program of - adds nothing. The Foomatic command line spans two lines inside its
  // quotes.
  const QByteArray ppd =
      "*PPD-Adobe: \"4.3\"\n"
      "*cupsFilter: \"application/vnd.cups-raster 0 rastertoruze\"\n"
      "*cupsFilter2: \"application/vnd.cups-postscript "
      "application/vnd.cups-raw 100 /opt/ruze/psfilter\"\n"
      "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
      "*FoomaticRIPCommandLine: \"gs -q -dBATCH -sDEVICE=ijs "
      "-sIjsServer=hpijs%A%B -sOutputFile=- -&&\n"
      "| (ruze-renderer -z %Z) | cat\"\n"
      "*End\n";
  const DriverPrograms p = ProgramsOfPpd(ppd);
  EXPECT_EQ(p.filters, (QStringList{"rastertoruze", "/opt/ruze/psfilter"}));
  // hpijs comes from gs's -sIjsServer= option with %A%B cut off. The steps of the pipeline are
  // split at | and parentheses.
  EXPECT_EQ(p.renderers, (QStringList{"gs", "hpijs", "ruze-renderer", "cat"}));
  // Foomatic's PostScript drivers: the placeholders follow the program's
  // name without a blank, in every step.
  const std::pair<const char *, QStringList> foomatic[] = {
      {"*FoomaticRIPCommandLine: \"cat%A%B%Z\"\n", {"cat"}},
      {"*FoomaticRIPCommandLine: \"(gs%A -q -sDEVICE=pxlmono%B) | cat%Z\"\n", {"gs", "cat"}},
      {"*FoomaticRIPCommandLine: \"%A%B%Z\"\n", {}},
  };
  // A line made only of placeholders gives no program.
  for (const auto &[line, programs] : foomatic) EXPECT_EQ(ProgramsOfPpd(line).renderers, programs) << line;

  testsupport::TempDir bin;
  // Only filter/rastertoruze exists under the fake CUPS_SERVERBIN, so a bare filter name is looked
  // for in that filter folder. The absolute /opt/ruze/psfilter is looked for as given. For
  // renderers, cat is found on this machine and ruze-renderer is not.
  std::filesystem::create_directories(bin.File("filter"));
  const std::string filter = bin.File("filter/rastertoruze");
  { std::ofstream(filter) << "#!/bin/sh\n"; }
  // Made executable like an installed filter.
  std::filesystem::permissions(filter, std::filesystem::perms::owner_all);
  const QByteArray before = qgetenv("CUPS_SERVERBIN");
  // Set only around the MissingPrograms call, then put back to the value read before.
  qputenv("CUPS_SERVERBIN", QByteArray::fromStdString(bin.path()));
  const QStringList missing = MissingPrograms(p);
  qputenv("CUPS_SERVERBIN", before);
  EXPECT_TRUE(missing.contains(QStringLiteral("/opt/ruze/psfilter")));
  EXPECT_TRUE(missing.contains(QStringLiteral("ruze-renderer")));
  EXPECT_FALSE(missing.contains(QStringLiteral("rastertoruze")));
  EXPECT_FALSE(missing.contains(QStringLiteral("cat")));
}

TEST(DriverPrograms, ADriverThatLacksAProgramIsPassedOver) {
  auto driver = [](const char *name) {
    PrinterModel m;
    m.company = QStringLiteral("Generic");
    m.name = m.displayName = QString::fromLatin1(name);
    m.source = DriverSource::Spooler;
    return m;
  };
  const std::vector<PrinterModel> catalogue = {
      driver("Generic PCL 6/PCL XL Printer Foomatic/hpijs-pcl5c (recommended)"),
      driver("Generic PCL 6/PCL XL Printer Foomatic/pxlcolor"), driver("Generic PostScript Printer")};
  const QString id = QStringLiteral("MFG:Acme;MDL:Laser 6;CMD:PCLXL;");
  // Reports hpijs as missing for any driver whose name mentions it, and nothing for the rest.
  const auto lacksHpijs = [](const PrinterModel &m) {
    return m.name.contains(QLatin1String("hpijs")) ? QStringList{QStringLiteral("hpijs")} : QStringList{};
  };
  // With no program check the hpijs driver at index 0 is chosen. Once it lacks hpijs the choice
  // moves to index 1, graded Generic. If every driver lacks something the result is -1.
  EXPECT_EQ(RecommendDriver(catalogue, QString(), id).index, 0);
  const DriverRecommendation r = RecommendInstalledDriver(catalogue, QString(), id, lacksHpijs);
  EXPECT_EQ(r.index, 1);
  EXPECT_EQ(r.fit, DriverFit::Generic);
  const auto lacksAll = [](const PrinterModel &) { return QStringList{QStringLiteral("x")}; };
  EXPECT_EQ(RecommendInstalledDriver(catalogue, QString(), id, lacksAll).index, -1);
}

// Each way a test page can end has its own words; only completed is printed.
TEST(TestPageOutcome, EachStateSaysWhatHappened) {
  struct Case {
    int state;
    const char *message;
    const char *has;
  };
  // The numbers are IPP job states, from 3 (pending) to 9 (completed). When the spooler gave a
  // state message, the text quotes it.
  const Case cases[] = {
      {9, "", "was printed"},
      {7, "Canceled by admin", "was canceled: Canceled by admin"},
      {8, "", "was not printed: the spooler gave up on it"},
      {6, "Filter failed",
       "was not printed: Filter failed. The spooler stopped it and does not "
       "try it again"},
      {4, "", "is held by the spooler"},
      {5, "Sending data", "is not printed yet (Sending data)"},
      {3, "", "the spooler keeps trying"},
  };
  for (const Case &c : cases) {
    install::spooler::JobInfo info;
    info.state = c.state;
    info.stateMessage = QString::fromLatin1(c.message);
    const QString text = TestPageOutcomeText(info, 12, QStringLiteral("Desk"));
    EXPECT_TRUE(text.contains(QLatin1String(c.has))) << c.state << ": " << text.toStdString();
    // Every outcome except completed names the job number and the queue.
    EXPECT_TRUE(text.contains(QLatin1String("job 12 on Desk")) || c.state == 9) << text.toStdString();
  }
}
