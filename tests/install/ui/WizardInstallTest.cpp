// The whole installation through the wizard against a private cupsd: from a
// box reached by address (boxsim) to a queue whose jobs arrive at the box's
// printer port, and the spooler's refusals shown at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include "Boxsim.h"
#include "CupsFixture.h"
#include "DroppingListener.h"
#include "ModalDriver.h"
#include "WhileEventsRun.h"
#include "WizardHarness.h"
#include "discovery/ui/AddressDialog.h"
#include "install/CupsThread.h"
#include "install/Queues.h"
#include "install/Spooler.h"

using namespace wizardtest;

namespace {

const QString kConfirm = QStringLiteral("2:Do you want to install the printer now?");
const QString kPostScript = QStringLiteral("Generic PostScript Printer");

// The test's own questions to the spooler are asked off the windows'
// thread, as the wizard's are.
std::optional<install::spooler::QueueInfo> QueueDescribedAs(const QString &info) {
  for (const install::spooler::QueueInfo &q : testsupport::WhileEventsRun(
           [] { return CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); }); }))
    if (q.info == info) return q;
  return std::nullopt;
}

bool NameTaken(const QString &name) {
  return testsupport::WhileEventsRun([&name] { return install::IsPrinterNameTaken(name); });
}

// Runs with a PATH that finds no desktop printer tool, so the properties
// open as the spooler's web page (recorded by the fake main window).
template <typename F>
void WithoutDesktopTools(F f) {
  testsupport::TempDir empty;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(empty.path()));
  f();
  qputenv("PATH", path);
}

// Page 1 to page 3 for the printer shown as model, waiting for the driver
// list on page 2.
void ToPage3(wizardtest::FakeMain &main, install::InstallWizard &wizard, const QString &model) {
  ASSERT_TRUE(Pick(wizard.printerList, model));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !SelectedText(wizard.driverPage->driverList).isEmpty(); }, 30s));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_EQ(wizard.pages->currentIndex(), 2);
}

}  // namespace

TEST(WizardInstall, FromTypedAddressToAQueueThatReachesTheBox) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::TempDir jobs;
  testsupport::Boxsim box("127.0.0.72", {"--name", "Desk Box", "--jobs-dir", jobs.path(), "--printer",
                                         "0:MFG:Generic;MDL:Generic PostScript Printer;CMD:POSTSCRIPT;:9100",
                                         "--printer", "2:MFG:Zeta;MDL:Office 7;CMD:PCL;:9102"});
  ASSERT_TRUE(box.ready()) << box.Output();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;

  testsupport::ModalDriver dialogs;
  dialogs.Expect<discovery::AddressDialog>([](discovery::AddressDialog *d) {
    d->addressEdit->setText(QStringLiteral("127.0.0.72"));
    d->okButton->click();
  });
  wizard.addServerButton->click();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogs.idle(); }, 10s));
  ASSERT_TRUE(main.Settle());
  ASSERT_EQ(Column(wizard.printerList), kPostScript + QStringLiteral("|Office 7"));

  // The spooler's drivers, the one named as the printer selected; a reload
  // reads them again and selects it again.
  ASSERT_TRUE(Pick(wizard.printerList, kPostScript));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !SelectedText(wizard.driverPage->driverList).isEmpty(); }, 30s))
      << messages.Summary().toStdString();
  EXPECT_EQ(SelectedText(wizard.driverPage->makerList), QStringLiteral("Generic"));
  EXPECT_EQ(SelectedText(wizard.driverPage->driverList), kPostScript);
  EXPECT_TRUE(wizard.driverPage->fitLabel->text().contains(QLatin1String("exact")));
  wizard.driverPage->driverList->clearSelection();
  wizard.driverPage->reloadDriversButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(main.progress.count(QStringLiteral("Loading driver list...")), 2);
  EXPECT_EQ(SelectedText(wizard.driverPage->driverList), kPostScript);
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(wizard.deviceUriEdit->text(), QStringLiteral("socket://127.0.0.72:9100/?snmp=false"));
  // Named after the printer; no desktop printer tool here to offer its
  // properties with.
  EXPECT_EQ(wizard.printerNameEdit->text(), kPostScript);

  main.progress.clear();
  WithoutDesktopTools([&] {
    wizard.installButton->click();
    ASSERT_TRUE(main.Settle());
  });
  // Said in every case, with the queue's shell-safe name.
  EXPECT_EQ(messages.Summary(), kConfirm + QStringLiteral("\n1:The printer \"%1\" is installed as "
                                                          "the queue Generic_PostScript_Printer.")
                                               .arg(kPostScript));
  EXPECT_EQ(main.progress,
            (QStringList{QStringLiteral("Installing printer..."), QStringLiteral("installing printer...")}));
  const auto queue = QueueDescribedAs(kPostScript);
  ASSERT_TRUE(queue) << cups.Log();
  EXPECT_EQ(queue->deviceUri, QStringLiteral("socket://127.0.0.72:9100/?snmp=false"));
  EXPECT_EQ(queue->makeAndModel, kPostScript);
  EXPECT_TRUE(queue->accepting);
  EXPECT_TRUE(main.opened.isEmpty());
  ASSERT_TRUE(wizard.testPageButton->isEnabled());

  // The test page goes through the driver and comes out at the box.
  messages.Clear();
  wizard.testPageButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_TRUE(messages.Summary().startsWith(QLatin1String("1:The test page was printed")))
      << messages.Summary().toStdString();
  EXPECT_EQ(main.progress.count(QStringLiteral("Printing the test page...")), 1);
  const QDir jobDir(QString::fromStdString(jobs.path()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !jobDir.entryList(QDir::Files).isEmpty(); }, 60s)) << cups.Log();
  QFile job(jobDir.filePath(jobDir.entryList(QDir::Files).first()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return job.size() > 0; }, 10s));
  ASSERT_TRUE(job.open(QIODevice::ReadOnly));
  EXPECT_TRUE(job.read(4).startsWith("%!")) << "not PostScript";

  // The same name again is refused before anything is made.
  messages.Clear();
  main.progress.clear();
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(messages.Summary(), kConfirm + QStringLiteral("\n3:The printer name is the same, "
                                                          "please modify it before installing"));
  EXPECT_FALSE(NameTaken(QStringLiteral("Generic_PostScript_Printer_2")));

  // Another name for the same printer: its queue is offered, and taken.
  messages.Clear();
  wizard.printerNameEdit->setText(QStringLiteral("Same printer, other name"));
  wizard.testPageButton->setEnabled(false);
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_EQ(messages.messages().size(), 2u) << messages.Summary().toStdString();
  EXPECT_TRUE(
      messages.messages()[1].text.startsWith(QStringLiteral("This printer already has the queue ") + queue->name))
      << messages.Summary().toStdString();
  EXPECT_TRUE(wizard.testPageButton->isEnabled());
  EXPECT_FALSE(NameTaken(QStringLiteral("Same printer, other name")));

  // Cancel at that question stops the installation: nothing is made.
  messages.Clear();
  messages.Answer({util::kMsgResultOk, util::kMsgResultCancel});
  wizard.printerNameEdit->setText(QStringLiteral("Cancelled name"));
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_EQ(messages.messages().size(), 2u) << messages.Summary().toStdString();
  EXPECT_TRUE(messages.messages()[1].text.startsWith(QStringLiteral("This printer already has the queue ")));
  EXPECT_FALSE(NameTaken(QStringLiteral("Cancelled name")));
  EXPECT_FALSE(wizard.testPageButton->isEnabled());

  // A driver from a Windows INF file that the spooler has no counterpart
  // for: a raw queue only when the user says so.
  testsupport::TempDir infDir;
  QFile inf(QString::fromStdString(infDir.File("acme.inf")));
  ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
  inf.write(
      "[Version]\nSignature=\"$Windows "
      "NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme\n[Acme]\n\"Acme "
      "L80\"=x\n");
  inf.close();
  wizard.printerNameEdit->setText(QStringLiteral("Label via INF"));
  wizard.driverNameEdit->setText(QStringLiteral("Acme L80"));
  wizard.driverRefEdit->setText(inf.fileName());
  wizard.portEdit->setText(QStringLiteral("9102"));
  messages.Clear();
  messages.Answer({util::kMsgResultOk, util::kMsgResultCancel});
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_EQ(messages.messages().size(), 2u) << messages.Summary().toStdString();
  EXPECT_TRUE(messages.messages()[1].text.endsWith(QStringLiteral("Make a raw queue?")))
      << messages.Summary().toStdString();
  EXPECT_FALSE(NameTaken(QStringLiteral("Label via INF")));
  messages.Clear();
  WithoutDesktopTools([&] {
    wizard.installButton->click();
    ASSERT_TRUE(main.Settle());
  });
  EXPECT_TRUE(NameTaken(QStringLiteral("Label via INF"))) << messages.Summary().toStdString();
  EXPECT_TRUE(
      messages.Summary().contains(QStringLiteral("1:The printer \"Label via INF\" is installed as the "
                                                 "queue Label_via_INF.\n\nThe queue was made as a raw queue")))
      << messages.Summary().toStdString();
}

TEST(WizardInstall, RefusalsAndBadInputEndAtOnce) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start({/*adminNeedsPassword=*/true})) << cups.Log();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(QStringLiteral("127.0.0.73"),
                           Announcement("Locked Box", {{"MFG:Generic;MDL:Generic PostScript Printer;", "9100"}})));
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Locked Box")));
  ToPage3(main, wizard, kPostScript);

  // Cancel at the question: nothing happens.
  messages.Clear();
  messages.Answer({util::kMsgResultCancel});
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(messages.Summary(), kConfirm);

  // A port that is not a number ends in the general error report before a
  // port is made.
  wizard.portEdit->setText(QStringLiteral("91x0"));
  messages.Clear();
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(messages.Summary(), kConfirm + QStringLiteral("\n4:'91x0' is not a valid integer value."));
  EXPECT_FALSE(NameTaken(kPostScript));

  // A user without the right to add printers hears the spooler's reason
  // at once, not a time-out.
  wizard.portEdit->setText(QStringLiteral("9100"));
  messages.Clear();
  wizard.installButton->click();
  ASSERT_TRUE(main.Settle());
  // Nobody listens on the printer's port of this made-up box: asked first.
  ASSERT_EQ(messages.messages().size(), 3u) << messages.Summary().toStdString();
  EXPECT_TRUE(messages.messages()[1].text.startsWith(QLatin1String("The printer's port 127.0.0.73:9100")))
      << messages.Summary().toStdString();
  EXPECT_EQ(messages.messages()[2].kind, util::kMsgWarning);
  EXPECT_TRUE(messages.messages()[2].text.startsWith(QLatin1String("The print spooler refused")));
  EXPECT_TRUE(messages.messages()[2].text.contains(QLatin1String("lpadmin"))) << messages.Summary().toStdString();
  EXPECT_FALSE(wizard.testPageButton->isEnabled());
  EXPECT_FALSE(NameTaken(kPostScript));
}

// A driver whose program this computer lacks is marked once picked, and
// taken only when the user says so, under its own name.
TEST(WizardInstall, ADriverLackingAProgramIsMarkedAndAskedAbout) {
  if (!QStandardPaths::findExecutable(QStringLiteral("hpijs")).isEmpty()) GTEST_SKIP() << "hpijs is installed here";
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(QStringLiteral("127.0.0.74"),
                           Announcement("Lab Box", {{"MFG:Acme;MDL:Laser 5;CMD:PJL,PCL5C;", "9100"}})));
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Lab Box")));
  ASSERT_TRUE(Pick(wizard.printerList, QStringLiteral("Laser 5")));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !SelectedText(wizard.driverPage->driverList).isEmpty(); }, 60s));
  // Of the generic PCL 5 drivers, one this computer can run.
  EXPECT_EQ(SelectedText(wizard.driverPage->makerList), QStringLiteral("Generic"));
  EXPECT_FALSE(SelectedText(wizard.driverPage->driverList).contains(QLatin1String("hpijs")));

  const QString hpijs = QStringLiteral("Generic PCL 5c Printer Foomatic/hpijs-pcl5c (recommended)");
  ASSERT_TRUE(Pick(wizard.driverPage->driverList, hpijs));
  const QString marked = hpijs + QStringLiteral(" (needs hpijs)");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return SelectedText(wizard.driverPage->driverList) == marked; }, 30s));
  EXPECT_TRUE(wizard.driverPage->fitLabel->text().contains(QLatin1String("needs hpijs, which this computer lacks")))
      << wizard.driverPage->fitLabel->text().toStdString();

  messages.Clear();
  messages.Answer({util::kMsgResultCancel});
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_TRUE(messages.messages()[0].text.endsWith(QLatin1String("Use it anyway?")))
      << messages.Summary().toStdString();
  EXPECT_EQ(wizard.pages->currentIndex(), 1);
  messages.Clear();
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(wizard.pages->currentIndex(), 2);
  EXPECT_EQ(wizard.driverNameEdit->text(), hpijs);
}

// With the spooler's ruze3 backend and a box that reports its serial, the
// wizard makes the queue follow the box, and the test page still arrives.
TEST(WizardInstall, FollowsTheBoxWhenTheSpoolerCan) {
  testsupport::CupsFixture::Options options;
  options.extraBackend = RUZE_BACKEND_PATH;
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  testsupport::TempDir jobs;
  testsupport::Boxsim box("127.0.0.75", {"--serial", "RZWIZARD01", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(
      QStringLiteral("127.0.0.75"),
      Announcement("Follow Box", {{"MFG:Generic;MDL:Generic PostScript Printer;CMD:POSTSCRIPT;", "9100"}})));
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Follow Box")));
  main.progress.clear();
  ToPage3(main, wizard, kPostScript);
  EXPECT_EQ(main.progress.count(QStringLiteral("Asking the box for its serial number...")), 1);
  EXPECT_TRUE(wizard.followCheck->isEnabled());
  EXPECT_TRUE(wizard.followCheck->isChecked());
  // Back and forth asks nothing again. A typed address is another box: it is
  // asked in turn, and where nothing reports a serial nothing is followed.
  wizard.previousButton->click();
  ASSERT_TRUE(main.Settle());
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(main.progress.count(QStringLiteral("Asking the box for its serial number...")), 1);
  wizard.addressEdit->setText(QStringLiteral("127.0.0.76"));
  Q_EMIT wizard.addressEdit->editingFinished();
  ASSERT_TRUE(main.Settle());
  EXPECT_FALSE(wizard.followCheck->isChecked());
  wizard.addressEdit->setText(QStringLiteral("127.0.0.75"));
  Q_EMIT wizard.addressEdit->editingFinished();
  ASSERT_TRUE(main.Settle());
  EXPECT_TRUE(wizard.followCheck->isChecked());

  WithoutDesktopTools([&] {
    wizard.installButton->click();
    ASSERT_TRUE(main.Settle());
  });
  const auto queue = QueueDescribedAs(kPostScript);
  ASSERT_TRUE(queue) << messages.Summary().toStdString() << cups.Log();
  // With the hardware address the box reported: a box elsewhere must report both.
  EXPECT_EQ(queue->deviceUri, QStringLiteral("ruze3://RZWIZARD01/9100?host=127.0.0.75&mac=00:1A:2B:3C:4D:5E"));
  messages.Clear();
  wizard.testPageButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_TRUE(messages.Summary().startsWith(QLatin1String("1:The test page was printed")))
      << messages.Summary().toStdString() << cups.Log();
  const QDir jobDir(QString::fromStdString(jobs.path()));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !jobDir.entryList(QDir::Files).isEmpty(); }, 30s));

  // Without the backend the choice is not offered, and the queue is a plain
  // one.
  cups.Stop();
  testsupport::CupsFixture plain;
  ASSERT_TRUE(plain.Start()) << plain.Log();
  wizard.previousButton->click();
  ASSERT_TRUE(main.Settle());
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_FALSE(wizard.followCheck->isEnabled());
  EXPECT_FALSE(wizard.followCheck->isChecked());
}

// An installation whose printer port never answers (its connection attempts
// dropped) ends at once when the user cancels it or closes the wizard:
// no queue is made, and only a cancel is told.
TEST(WizardInstall, CancelOrCloseEndsAnInstallationAtOnce) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::DroppingListener printer("127.0.0.77", 9100);
  ASSERT_TRUE(printer.ok());
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "the wizard closed" : "Cancel");
    FakeMain main;
    testsupport::MessageRecorder messages;
    auto wizard = std::make_unique<install::InstallWizard>(nullptr, main.Context());
    wizard->show();
    main.Announce(QStringLiteral("127.0.0.77"),
                  Announcement("Far Box", {{"MFG:Generic;MDL:Generic PostScript Printer;", "9100"}}));
    ASSERT_TRUE(WaitRows(wizard->serverList, 1));
    ASSERT_TRUE(Pick(wizard->serverList, QStringLiteral("Far Box")));
    ToPage3(main, *wizard, kPostScript);
    messages.Clear();
    wizard->installButton->click();
    ASSERT_EQ(main.running, 1) << messages.Summary().toStdString();
    QElapsedTimer took;
    took.start();
    if (close)
      wizard.reset();
    else
      main.lastCancel->Cancel();
    ASSERT_TRUE(main.Settle());
    EXPECT_TRUE(util::Requests::WaitForWorkersToEnd(1000));
    EXPECT_LT(took.elapsed(), 1000) << "the port check's 3 s were waited for";
    EXPECT_EQ(messages.Summary(),
              close ? kConfirm : kConfirm + QStringLiteral("\n1:The installation was cancelled; no queue was made."));
    EXPECT_FALSE(QueueDescribedAs(kPostScript));
  }
}
