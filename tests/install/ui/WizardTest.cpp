// The wizard driven like a user would, without a spooler: servers from the
// directory of the boxes heard, a box reached by typed address (boxsim on its
// own loopback address), the page checks, the driver preselection from a
// catalogue the test fills, and drivers installed from disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "WizardHarness.h"
#include "discovery/ui/AddressDialog.h"
#include "install/PrinterCatalogue.h"

using install::InstallWizard;
using testsupport::MessageRecorder;
using testsupport::ModalDriver;
using namespace wizardtest;

namespace {

const QString kOffice = Announcement(
    "Office", {{"MFG:HP;MDL:HP LaserJet 1020;CLS:PRINTER;", "9100"}, {"MFG:X;MODEL:Label 80;CMD:ESC;", "9101"}});

PrinterModel Driver(const char *company, const char *name, const char *file) {
  PrinterModel m;
  m.company = QString::fromUtf8(company);
  m.name = m.displayName = QString::fromUtf8(name);
  m.driverRef = QString::fromUtf8(file);
  m.source = DriverSource::Spooler;
  return m;
}

// The run-long catalogue with a few drivers, so that page 2 needs no spooler.
void FillCatalogue() {
  install::MakeCatalogue();
  ModelList *list = install::Catalogue();
  list->Clear();
  for (const PrinterModel &m :
       {Driver("HP", "HP LaserJet 1010", "hp-1010.ppd"), Driver("HP", "HP LaserJet 1020", "hp-1020.ppd"),
        Driver("Generic", "Generic PostScript Printer", "generic-ps.ppd")})
    list->Append(m);
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(Wizard, ListsAnnouncedServersAndTheirPrinters) {
  FakeMain main;
  InstallWizard wizard(nullptr, main.Context());
  wizard.show();
  main.Announce(QStringLiteral("127.0.0.2"), kOffice);
  main.Announce(QStringLiteral("127.0.0.3"), QStringLiteral("not json"));
  main.Announce(QStringLiteral("127.0.0.4"), QStringLiteral(R"({"name":"Store","count":0,"printer":[]})"));
  ASSERT_TRUE(WaitRows(wizard.serverList, 2));
  EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Office|Store"));
  EXPECT_EQ(Column(wizard.serverList, 1), QStringLiteral("127.0.0.2|127.0.0.4"));

  // A box that starts later is added; a listed one is not changed; the box
  // that sent nonsense is added once it announces properly. Each is listed
  // when its announcement first names it.
  main.Announce(QStringLiteral("127.0.0.5"), Announcement("Late", {}));
  main.Announce(QStringLiteral("127.0.0.2"), Announcement("Renamed", {}));
  main.Announce(QStringLiteral("127.0.0.3"), Announcement("Mended", {}));
  ASSERT_TRUE(WaitRows(wizard.serverList, 4));
  EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Office|Store|Late|Mended"));

  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Office")));
  EXPECT_EQ(Rows(wizard.printerList), QStringLiteral("HP LaserJet 1020,127.0.0.2,9100|Label 80,127.0.0.2,9101"));
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Store")));
  EXPECT_EQ(Rows(wizard.printerList), QStringLiteral("unknown,127.0.0.4,9100"));
}

// The server list holds what the directory holds: the boxes heard before
// the window opened, and no box the directory dropped to make room.
TEST(Wizard, ServerListFollowsTheDirectory) {
  FakeMain main(2);  // room for two boxes
  main.Announce(QStringLiteral("127.0.0.2"), Announcement("Early", {}));
  InstallWizard wizard(nullptr, main.Context());
  wizard.show();
  EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Early"));

  main.Announce(QStringLiteral("127.0.0.3"), Announcement("Second", {}));
  main.Announce(QStringLiteral("127.0.0.4"), Announcement("Third", {}));  // Early, silent longest, makes room
  EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Second|Third"));
  main.Announce(QStringLiteral("127.0.0.3"), Announcement("Second", {}));  // now Third is silent longest
  main.Announce(QStringLiteral("127.0.0.5"), Announcement("Fourth", {}));
  EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Second|Fourth"));
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Fourth")));
  EXPECT_EQ(Rows(wizard.printerList), QStringLiteral("unknown,127.0.0.5,9100"));

  main.boxes.Clear();
  EXPECT_EQ(wizard.serverList->topLevelItemCount(), 0);
}

TEST(Wizard, ConnectsByTypedAddress) {
  testsupport::Boxsim box("127.0.0.70", {"--name", "Typed Box", "--printer", "0:MFG:HP;MDL:LJ \"1020\";:9100",
                                         "--printer", "2:MFG:X;MODEL:Label 80;:9102"});
  ASSERT_TRUE(box.ready()) << box.Output();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;

  auto typeAddress = [&](const QString &address, bool ok) {
    ModalDriver driver;
    driver.Expect<discovery::AddressDialog>([address, ok](discovery::AddressDialog *d) {
      d->addressEdit->setText(address);
      ok ? d->okButton->click() : d->cancelButton->click();
    });
    wizard.addServerButton->click();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return driver.idle(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(main.Settle());
    EXPECT_EQ(driver.handled(), 1) << address.toStdString();
  };

  typeAddress(QStringLiteral("127.0.0.70"), true);
  EXPECT_EQ(main.progress, QStringList{QStringLiteral("Connecting...")});
  EXPECT_EQ(box.Requests(), std::vector<std::string>{R"({"cmd":"get_system_info"})"});
  EXPECT_EQ(Rows(wizard.serverList).section(QLatin1Char(','), 0, 1), QStringLiteral("Typed Box,127.0.0.70"));
  const QString rows = QStringLiteral(R"(LJ "1020",127.0.0.70,9100|Label 80,127.0.0.70,9102)");
  EXPECT_EQ(Rows(wizard.printerList), rows);
  EXPECT_TRUE(messages.messages().empty()) << messages.Summary().toStdString();

  // Selecting the server again lists the same printers.
  wizard.printerList->clear();
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Typed Box")));
  EXPECT_EQ(Rows(wizard.printerList), rows);

  // A discovered box comes back beside it; connecting again empties the
  // server list first.
  main.Announce(QStringLiteral("127.0.0.9"), Announcement("Other", {}));
  ASSERT_TRUE(WaitRows(wizard.serverList, 2));
  main.boxes.Clear();
  typeAddress(QStringLiteral("127.0.0.70"), true);
  EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Typed Box"));

  struct Case {
    const char *typed;
    bool ok;
    const char *lastMessage;  // nullptr: none
  };
  const Case cases[] = {
      {"127.0.0.70", false, nullptr},
      {"127.0.70", true, "3:The IP address entered is incorrect, please try again"},
      {"255.255.255.255", true, "3:The IP address entered is incorrect, please try again"},
      {"127.0.0.71", true, "3:Connection failed, please try again"},  // nothing listens there
  };
  for (const Case &c : cases) {
    messages.Clear();
    const size_t requests = box.Requests().size();
    typeAddress(QString::fromUtf8(c.typed), c.ok);
    const QString last =
        messages.messages().empty()
            ? QString()
            : QStringLiteral("%1:%2").arg(messages.messages().back().kind).arg(messages.messages().back().text);
    EXPECT_EQ(last, c.lastMessage ? QString::fromUtf8(c.lastMessage) : QString()) << c.typed;
    EXPECT_EQ(box.Requests().size(), requests) << c.typed;
    EXPECT_EQ(Column(wizard.serverList), QStringLiteral("Typed Box")) << c.typed;
  }
}

TEST(Wizard, PageChecksPreselectionAndInstallationFields) {
  FillCatalogue();
  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(QStringLiteral("127.0.0.2"), kOffice));
  EXPECT_FALSE(wizard.previousButton->isEnabled());

  const QString noPrinter = QStringLiteral("3:Please select the printer to be installed in the printer list");
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Office")));
  wizard.nextButton->click();  // a server, but no printer
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(messages.Summary(), noPrinter + QLatin1Char('\n') + noPrinter);
  EXPECT_EQ(wizard.pages->currentIndex(), 0);

  // Page 2: the driver named as the printer is selected with its maker.
  ASSERT_TRUE(Pick(wizard.printerList, QStringLiteral("HP LaserJet 1020")));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(wizard.pages->currentIndex(), 1);
  EXPECT_TRUE(wizard.previousButton->isEnabled() && wizard.nextButton->isEnabled());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !SelectedText(wizard.driverPage->driverList).isEmpty(); }, 3s));
  EXPECT_EQ(Column(wizard.driverPage->makerList), QStringLiteral("HP|Generic"));
  EXPECT_EQ(wizard.driverPage->makerList->headerItem()->text(0), QStringLiteral("printer manufacturer"));
  EXPECT_EQ(SelectedText(wizard.driverPage->makerList), QStringLiteral("HP"));
  EXPECT_EQ(SelectedText(wizard.driverPage->driverList), QStringLiteral("HP LaserJet 1020"));
  EXPECT_EQ(wizard.driverPage->driverList->toolTip(), QStringLiteral("hp-1020.ppd"));
  EXPECT_TRUE(wizard.driverPage->fitLabel->text().contains(QLatin1String("exact")))
      << wizard.driverPage->fitLabel->text().toStdString();

  messages.Clear();
  wizard.driverPage->driverList->clearSelection();
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(messages.Summary(), QStringLiteral("3:Please select the correct printer driver in the driver list"));
  ASSERT_TRUE(Pick(wizard.driverPage->driverList, QStringLiteral("HP LaserJet 1020")));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());

  // Page 3: the fields come from the printer and the driver picked.
  EXPECT_EQ(wizard.pages->currentIndex(), 2);
  EXPECT_EQ(wizard.deviceUriEdit->text(), QStringLiteral("socket://127.0.0.2:9100/?snmp=false"));
  EXPECT_EQ(wizard.addressEdit->text(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(wizard.portEdit->text(), QStringLiteral("9100"));
  EXPECT_EQ(wizard.printerNameEdit->text(), QStringLiteral("HP LaserJet 1020"));
  EXPECT_EQ(wizard.driverNameEdit->text(), QStringLiteral("HP LaserJet 1020"));
  EXPECT_EQ(wizard.driverRefEdit->text(), QStringLiteral("hp-1020.ppd"));
  EXPECT_TRUE(wizard.previousButton->isEnabled());
  EXPECT_FALSE(wizard.nextButton->isEnabled());
  EXPECT_FALSE(wizard.testPageButton->isEnabled());

  // Back to page 2 and forward: nothing is loaded again.
  wizard.previousButton->click();
  ASSERT_TRUE(main.Settle());
  // Nothing to wait for: give a reload, were one started, the chance to show.
  QTest::qWait(300);
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(wizard.pages->currentIndex(), 2);
  wizard.previousButton->click();
  ASSERT_TRUE(main.Settle());
  wizard.previousButton->click();
  ASSERT_TRUE(main.Settle());
  EXPECT_EQ(wizard.pages->currentIndex(), 0);
  EXPECT_FALSE(wizard.previousButton->isEnabled());
  EXPECT_TRUE(main.progress.isEmpty()) << main.progress.join(',').toStdString();

  // Another printer: its own choice, here none that suits.
  ASSERT_TRUE(Pick(wizard.printerList, QStringLiteral("Label 80")));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return wizard.driverPage->fitLabel->text().contains(QLatin1String("Label 80")); }, 3s));
  EXPECT_EQ(SelectedText(wizard.driverPage->driverList), QString());
  EXPECT_EQ(install::Catalogue()->Count(), 3);
}

TEST(Wizard, InstallFromDiskReadsTheWholeFolder) {
  FillCatalogue();
  testsupport::TempDir dir;
  const QString root = QString::fromStdString(dir.path());
  WriteFile(root + QStringLiteral("/a.inf"),
            "[Version]\nSignature=\"$Windows "
            "NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme,NTamd64\n[Acme."
            "NTamd64]\n\"Acme L80\"=x\n\"Acme L90\"=y\n");
  WriteFile(root + QStringLiteral("/sub/b.inf"),
            "[Version]\nSignature=\"$Windows "
            "NT$\"\nClass=Printer\n[Manufacturer]\nBolt=Bolt\n[Bolt]\n\"Bolt "
            "B1\"=z\n");
  WriteFile(root + QStringLiteral("/sub/c.ppd"),
            "*PPD-Adobe: \"4.3\"\n*Manufacturer: \"Cone\"\n*NickName: \"Cone "
            "C2\"\n*ModelName: \"Cone C2\"\n");
  WriteFile(root + QStringLiteral("/image.inf"), "[Version]\nSignature=\"$Windows NT$\"\nClass=Image\n");

  WizardRig rig;
  auto &[main, messages, wizard] = rig;
  ASSERT_TRUE(rig.Discover(QStringLiteral("127.0.0.2"), kOffice));
  ASSERT_TRUE(Pick(wizard.serverList, QStringLiteral("Office")));
  ASSERT_TRUE(Pick(wizard.printerList, QStringLiteral("Label 80")));
  wizard.nextButton->click();
  ASSERT_TRUE(main.Settle());

  auto pick = [&](const QString &file) {
    ModalDriver driver;
    driver.Expect<QFileDialog>([file](QFileDialog *d) {
      d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);  // as if typed
      static_cast<QDialog *>(d)->accept();  // checks the name as a click on Open does
    });
    wizard.driverPage->fromDiskButton->click();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return driver.idle(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(main.Settle());
    EXPECT_EQ(driver.handled(), 1);
  };
  pick(root + QStringLiteral("/a.inf"));
  // Files in the order the folder lists them; the first maker is selected.
  QStringList makers = Column(wizard.driverPage->makerList).split(QLatin1Char('|'));
  EXPECT_EQ(SelectedText(wizard.driverPage->makerList), makers.first());
  makers.sort();
  EXPECT_EQ(makers.join(QLatin1Char('|')), QStringLiteral("Acme|Bolt|Cone"));
  ASSERT_TRUE(Pick(wizard.driverPage->makerList, QStringLiteral("Acme")));
  EXPECT_EQ(Rows(wizard.driverPage->driverList), QStringLiteral("Acme L80,%1/a.inf|Acme L90,%1/a.inf").arg(root));
  EXPECT_EQ(install::Catalogue()->Count(), 4);
  EXPECT_TRUE(messages.messages().empty()) << messages.Summary().toStdString();

  // A folder without printer drivers says so.
  const QString empty = root + QStringLiteral("/empty");
  WriteFile(empty + QStringLiteral("/image.inf"), "[Version]\nSignature=\"$Windows NT$\"\nClass=Image\n");
  pick(empty + QStringLiteral("/image.inf"));
  EXPECT_EQ(wizard.driverPage->makerList->topLevelItemCount(), 0);
  EXPECT_EQ(messages.Summary(), QStringLiteral("3:No printer driver was found in %1").arg(empty));
}

// The wizard opens on the box the main window is on: that server selected,
// its printers listed; a box it is not on selects nothing.
TEST(Wizard, SelectsTheBoxTheMainWindowIsOn) {
  for (const char *current : {"127.0.0.12", "127.0.0.13", ""}) {
    SCOPED_TRACE(current);
    FakeMain main;
    testsupport::MessageRecorder messages;
    main.currentAddress = QString::fromLatin1(current);
    main.Announce(QStringLiteral("127.0.0.11"), Announcement("First", {}));
    main.Announce(QStringLiteral("127.0.0.12"), kOffice);
    install::InstallWizard wizard(nullptr, main.Context());
    wizard.show();
    const QList<QTreeWidgetItem *> picked = wizard.serverList->selectedItems();
    if (QString::fromLatin1(current) == QStringLiteral("127.0.0.12")) {
      ASSERT_EQ(picked.size(), 1);
      EXPECT_EQ(picked[0]->text(1), QStringLiteral("127.0.0.12"));
      EXPECT_GT(wizard.printerList->topLevelItemCount(), 0);
    } else {
      EXPECT_TRUE(picked.isEmpty());
    }
  }
}
