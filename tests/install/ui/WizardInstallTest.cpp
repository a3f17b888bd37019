// The whole installation through the wizard against a private cupsd: from a
// box reached by address (boxsim) to a queue whose jobs arrive at the box's
// printer port, and the spooler's refusals shown at once.
#include <gtest/gtest.h>

#include <QFile>

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include "Boxsim.h"
#include "CupsFixture.h"
#include "ModalDriver.h"
#include "WizardHarness.h"
#include "discovery/ui/ConnectDialog.h"
#include "install/CupsThread.h"
#include "install/Spooler.h"

using namespace wizardtest;

namespace {

const QString kConfirm =
    QStringLiteral("2:Do you want to install the printer now?");
const QString kPostScript = QStringLiteral("Generic PostScript Printer");

std::optional<Spooler::QueueInfo> QueueDescribedAs(const QString &info) {
  for (const Spooler::QueueInfo &q :
       CupsThread::Instance().Run([] { return Spooler::GetQueues(nullptr); }))
    if (q.info == info)
      return q;
  return std::nullopt;
}

// Runs with a PATH that finds no desktop printer tool, so the properties
// open as the spooler's web page (recorded by the fake main window).
template <typename F> void WithoutDesktopTools(F f) {
  testsupport::TempDir empty;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(empty.path()));
  f();
  qputenv("PATH", path);
}

// Page 1 to page 3 for the printer shown as model, waiting for the driver
// list on page 2.
void ToPage3(install::InstallWizard &wizard, const QString &model) {
  ASSERT_TRUE(Pick(wizard.lv_Printer, model));
  wizard.btn_Next->click();
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return !SelectedText(wizard.lv_PrinterDriver).isEmpty(); }, 30s));
  wizard.btn_Next->click();
  ASSERT_EQ(wizard.pgc_step->currentIndex(), 2);
}

} // namespace

TEST(WizardInstall, FromTypedAddressToAQueueThatReachesTheBox) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::TempDir jobs;
  testsupport::Boxsim box(
      "127.0.0.72",
      {"--name", "Desk Box", "--jobs-dir", jobs.path(), "--printer",
       "0:MFG:Generic;MDL:Generic PostScript Printer;CMD:POSTSCRIPT;:9100",
       "--printer", "2:MFG:Zeta;MDL:Office 7;CMD:PCL;:9102"});
  ASSERT_TRUE(box.ready()) << box.Output();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;

  testsupport::ModalDriver dialogs;
  dialogs.Expect<discovery::AddressDialog>([](discovery::AddressDialog *d) {
    d->edt_ip->setText(QStringLiteral("127.0.0.72"));
    d->btn_ok->click();
  });
  wizard.btn_add_device->click();
  ASSERT_EQ(Column(wizard.lv_Printer),
            kPostScript + QStringLiteral("|Office 7"));

  // The spooler's drivers, the one named as the printer selected; a reload
  // reads them again and selects it again.
  ASSERT_TRUE(Pick(wizard.lv_Printer, kPostScript));
  wizard.btn_Next->click();
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return !SelectedText(wizard.lv_PrinterDriver).isEmpty(); }, 30s))
      << messages.Summary().toStdString();
  EXPECT_EQ(SelectedText(wizard.lv_company), QStringLiteral("Generic"));
  EXPECT_EQ(SelectedText(wizard.lv_PrinterDriver), kPostScript);
  EXPECT_TRUE(wizard.lbl_fit->text().contains(QLatin1String("exact")));
  wizard.lv_PrinterDriver->clearSelection();
  wizard.btn2->click();
  EXPECT_EQ(main.progress.count(QStringLiteral("Loading driver list...")), 2);
  EXPECT_EQ(SelectedText(wizard.lv_PrinterDriver), kPostScript);
  wizard.btn_Next->click();
  EXPECT_EQ(wizard.edt_port_name->text(),
            QStringLiteral("Generic PostScript Printer_127.0.0.72_9100"));

  main.progress.clear();
  WithoutDesktopTools([&] { wizard.btn11->click(); });
  EXPECT_EQ(messages.Summary(), kConfirm);
  EXPECT_EQ(main.progress.mid(0, 3),
            (QStringList{QStringLiteral("Installing printer..."),
                         QStringLiteral("Adding port..."),
                         QStringLiteral("installing printer...")}));
  const auto queue = QueueDescribedAs(kPostScript);
  ASSERT_TRUE(queue) << cups.Log();
  EXPECT_EQ(queue->deviceUri,
            QStringLiteral("socket://127.0.0.72:9100/?snmp=false"));
  EXPECT_EQ(queue->makeAndModel, kPostScript);
  EXPECT_TRUE(queue->accepting);
  EXPECT_EQ(main.opened,
            QList<QUrl>{QUrl(
                QStringLiteral("http://%1/printers/%2")
                    .arg(QString::fromStdString(cups.Server()), queue->name))});
  ASSERT_TRUE(wizard.btn_testpage->isEnabled());

  // The test page goes through the driver and comes out at the box.
  messages.Clear();
  wizard.btn_testpage->click();
  EXPECT_TRUE(messages.Summary().startsWith(
      QLatin1String("1:The test page was printed")))
      << messages.Summary().toStdString();
  EXPECT_EQ(main.progress.count(QStringLiteral("Printing the test page...")),
            1);
  const QDir jobDir(QString::fromStdString(jobs.path()));
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return !jobDir.entryList(QDir::Files).isEmpty(); }, 60s))
      << cups.Log();
  QFile job(jobDir.filePath(jobDir.entryList(QDir::Files).first()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return job.size() > 0; }, 10s));
  ASSERT_TRUE(job.open(QIODevice::ReadOnly));
  EXPECT_TRUE(job.read(4).startsWith("%!")) << "not PostScript";

  // The same name again is refused before anything is made.
  messages.Clear();
  main.progress.clear();
  wizard.btn11->click();
  EXPECT_EQ(messages.Summary(),
            kConfirm + QStringLiteral("\n3:The printer name is the same, "
                                      "please modify it before installing"));
  EXPECT_TRUE(main.progress.isEmpty());

  // Another name for the same printer: its queue is offered, and taken.
  messages.Clear();
  wizard.edt_printer_name->setText(QStringLiteral("Same printer, other name"));
  wizard.btn_testpage->setEnabled(false);
  wizard.btn11->click();
  ASSERT_EQ(messages.messages().size(), 2u) << messages.Summary().toStdString();
  EXPECT_TRUE(messages.messages()[1].text.startsWith(
      QStringLiteral("This printer already has the queue ") + queue->name))
      << messages.Summary().toStdString();
  EXPECT_TRUE(main.progress.isEmpty());
  EXPECT_TRUE(wizard.btn_testpage->isEnabled());
  EXPECT_FALSE(install::CheckInstalledPrintName(
      QStringLiteral("Same printer, other name")));

  // A driver from a Windows INF file that the spooler has no counterpart
  // for: a raw queue only when the user says so.
  testsupport::TempDir infDir;
  QFile inf(QString::fromStdString(infDir.File("acme.inf")));
  ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
  inf.write("[Version]\nSignature=\"$Windows "
            "NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme\n[Acme]\n\"Acme "
            "L80\"=x\n");
  inf.close();
  wizard.edt_printer_name->setText(QStringLiteral("Label via INF"));
  wizard.edt_driver_name->setText(QStringLiteral("Acme L80"));
  wizard.edt_inf_path->setText(inf.fileName());
  wizard.edt_port->setText(QStringLiteral("9102"));
  wizard.edt_port_name->setText(QStringLiteral("Acme_L80_127.0.0.72_9102"));
  messages.Clear();
  messages.Answer({util::kMsgResultOk, util::kMsgResultCancel});
  wizard.btn11->click();
  ASSERT_EQ(messages.messages().size(), 2u) << messages.Summary().toStdString();
  EXPECT_TRUE(
      messages.messages()[1].text.endsWith(QStringLiteral("Make a raw queue?")))
      << messages.Summary().toStdString();
  EXPECT_FALSE(
      install::CheckInstalledPrintName(QStringLiteral("Label via INF")));
  messages.Clear();
  WithoutDesktopTools([&] { wizard.btn11->click(); });
  EXPECT_TRUE(install::CheckInstalledPrintName(QStringLiteral("Label via INF")))
      << messages.Summary().toStdString();
  EXPECT_TRUE(messages.Summary().contains(
      QStringLiteral("1:The queue was made as a raw queue")))
      << messages.Summary().toStdString();
}

TEST(WizardInstall, RefusalsAndBadInputEndAtOnce) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start({/*adminNeedsPassword=*/true})) << cups.Log();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(
      QStringLiteral("127.0.0.73"),
      Announcement("Locked Box",
                   {{"MFG:Generic;MDL:Generic PostScript Printer;", "9100"}})));
  ASSERT_TRUE(Pick(wizard.lv_device, QStringLiteral("Locked Box")));
  ToPage3(wizard, kPostScript);

  // Cancel at the question: nothing happens.
  messages.Clear();
  messages.Answer({util::kMsgResultCancel});
  wizard.btn11->click();
  EXPECT_EQ(messages.Summary(), kConfirm);

  // A port that is not a number ends in the general error report before a
  // port is made.
  const QString portName = wizard.edt_port_name->text();
  wizard.edt_port->setText(QStringLiteral("91x0"));
  messages.Clear();
  wizard.btn11->click();
  EXPECT_EQ(messages.Summary(),
            kConfirm +
                QStringLiteral("\n4:'91x0' is not a valid integer value."));
  EXPECT_FALSE(install::IsPortExists(portName));

  // A user without the right to add printers hears the spooler's reason
  // at once, not a time-out.
  wizard.edt_port->setText(QStringLiteral("9100"));
  messages.Clear();
  QElapsedTimer took;
  took.start();
  wizard.btn11->click();
  EXPECT_LT(took.elapsed(), 10000);
  // Nobody listens on the printer's port of this made-up box: asked first.
  ASSERT_EQ(messages.messages().size(), 3u) << messages.Summary().toStdString();
  EXPECT_TRUE(messages.messages()[1].text.startsWith(
      QLatin1String("The printer's port 127.0.0.73:9100")))
      << messages.Summary().toStdString();
  EXPECT_EQ(messages.messages()[2].kind, util::kMsgWarning);
  EXPECT_TRUE(messages.messages()[2].text.startsWith(
      QLatin1String("The print spooler refused")));
  EXPECT_TRUE(messages.messages()[2].text.contains(QLatin1String("lpadmin")))
      << messages.Summary().toStdString();
  EXPECT_FALSE(wizard.btn_testpage->isEnabled());
  EXPECT_FALSE(install::CheckInstalledPrintName(kPostScript));
}

// A driver whose program this computer lacks is marked once picked, and
// taken only when the user says so, under its own name.
TEST(WizardInstall, ADriverLackingAProgramIsMarkedAndAskedAbout) {
  if (!QStandardPaths::findExecutable(QStringLiteral("hpijs")).isEmpty())
    GTEST_SKIP() << "hpijs is installed here";
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(
      QStringLiteral("127.0.0.74"),
      Announcement("Lab Box",
                   {{"MFG:Acme;MDL:Laser 5;CMD:PJL,PCL5C;", "9100"}})));
  ASSERT_TRUE(Pick(wizard.lv_device, QStringLiteral("Lab Box")));
  ASSERT_TRUE(Pick(wizard.lv_Printer, QStringLiteral("Laser 5")));
  wizard.btn_Next->click();
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return !SelectedText(wizard.lv_PrinterDriver).isEmpty(); }, 60s));
  // Of the generic PCL 5 drivers, one this computer can run.
  EXPECT_EQ(SelectedText(wizard.lv_company), QStringLiteral("Generic"));
  EXPECT_FALSE(
      SelectedText(wizard.lv_PrinterDriver).contains(QLatin1String("hpijs")));

  const QString hpijs = QStringLiteral(
      "Generic PCL 5c Printer Foomatic/hpijs-pcl5c (recommended)");
  ASSERT_TRUE(Pick(wizard.lv_PrinterDriver, hpijs));
  const QString marked = hpijs + QStringLiteral(" (needs hpijs)");
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return SelectedText(wizard.lv_PrinterDriver) == marked; }, 30s));
  EXPECT_TRUE(wizard.lbl_fit->text().contains(
      QLatin1String("needs hpijs, which this computer lacks")))
      << wizard.lbl_fit->text().toStdString();

  messages.Clear();
  messages.Answer({util::kMsgResultCancel});
  wizard.btn_Next->click();
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_TRUE(
      messages.messages()[0].text.endsWith(QLatin1String("Use it anyway?")))
      << messages.Summary().toStdString();
  EXPECT_EQ(wizard.pgc_step->currentIndex(), 1);
  messages.Clear();
  wizard.btn_Next->click();
  EXPECT_EQ(wizard.pgc_step->currentIndex(), 2);
  EXPECT_EQ(wizard.edt_driver_name->text(), hpijs);
}

// With the spooler's ruze3 backend and a box that reports its serial, the
// wizard makes the queue follow the box, and the test page still arrives.
TEST(WizardInstall, FollowsTheBoxWhenTheSpoolerCan) {
  testsupport::CupsFixture::Options options;
  options.extraBackend = RUZE_BACKEND_PATH;
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  testsupport::TempDir jobs;
  testsupport::Boxsim box(
      "127.0.0.75", {"--serial", "RZWIZARD01", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(
      QStringLiteral("127.0.0.75"),
      Announcement(
          "Follow Box",
          {{"MFG:Generic;MDL:Generic PostScript Printer;CMD:POSTSCRIPT;",
            "9100"}})));
  ASSERT_TRUE(Pick(wizard.lv_device, QStringLiteral("Follow Box")));
  main.progress.clear();
  ToPage3(wizard, kPostScript);
  EXPECT_EQ(main.progress.count(
                QStringLiteral("Asking the box for its serial number...")),
            1);
  EXPECT_TRUE(wizard.chk_follow->isEnabled());
  EXPECT_TRUE(wizard.chk_follow->isChecked());
  // Back and forth asks nothing again. A typed address is another box: it is
  // asked in turn, and where nothing reports a serial nothing is followed.
  wizard.btn_Previous->click();
  wizard.btn_Next->click();
  EXPECT_EQ(main.progress.count(
                QStringLiteral("Asking the box for its serial number...")),
            1);
  wizard.edt_ip_addr->setText(QStringLiteral("127.0.0.76"));
  Q_EMIT wizard.edt_ip_addr->editingFinished();
  EXPECT_FALSE(wizard.chk_follow->isChecked());
  wizard.edt_ip_addr->setText(QStringLiteral("127.0.0.75"));
  Q_EMIT wizard.edt_ip_addr->editingFinished();
  EXPECT_TRUE(wizard.chk_follow->isChecked());

  WithoutDesktopTools([&] { wizard.btn11->click(); });
  const auto queue = QueueDescribedAs(kPostScript);
  ASSERT_TRUE(queue) << messages.Summary().toStdString() << cups.Log();
  EXPECT_EQ(queue->deviceUri,
            QStringLiteral("ruze3://RZWIZARD01/9100?host=127.0.0.75"));
  messages.Clear();
  wizard.btn_testpage->click();
  EXPECT_TRUE(messages.Summary().startsWith(
      QLatin1String("1:The test page was printed")))
      << messages.Summary().toStdString() << cups.Log();
  const QDir jobDir(QString::fromStdString(jobs.path()));
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] { return !jobDir.entryList(QDir::Files).isEmpty(); }, 30s));

  // Without the backend the choice is not offered, and the queue is a plain
  // one.
  cups.Stop();
  testsupport::CupsFixture plain;
  ASSERT_TRUE(plain.Start()) << plain.Log();
  wizard.btn_Previous->click();
  wizard.btn_Next->click();
  EXPECT_FALSE(wizard.chk_follow->isEnabled());
  EXPECT_FALSE(wizard.chk_follow->isChecked());
}
