// Renders the main window for a look at it: main_screenshots OUTDIR ADDRESS.
// A box (boxsim) must be serving and announcing at ADDRESS. Writes the
// connection dialog with the discovered box, and the page after Refresh at
// the System, ETH and WiFi sections, and the progress window with a long text.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/MainWindow.h"
#include "app/MessageBoxPresenter.h"
#include "app/ProgressWindow.h"
#include "app/Translations.h"
#include "discovery/ui/ConnectDialog.h"
#include "util/MsgDlg.h"

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  app::InstallTranslations(&app, QLocale::system());  // LANG picks the language
  if (argc < 3) {
    std::fprintf(stderr, "usage: main_screenshots OUTDIR ADDRESS\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QString address = QString::fromLocal8Bit(argv[2]);
  app::MessageBoxPresenter presenter;
  util::SetMessagePresenter(&presenter);

  app::MainWindow w;
  w.show();
  bool ok = true;
  // The dialog opens by itself; wait until the box is offered, then take it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *d = qobject_cast<discovery::ConnectDialog *>(QApplication::activeModalWidget());
    if (!d) return;
    d->methods->setCurrentIndex(1);
    if (d->addressBox->findText(address) < 0) return;
    poll.stop();
    d->addressBox->setCurrentIndex(d->addressBox->findText(address));
    ok = d->grab().save(out.filePath(QStringLiteral("connect-dialog.png"))) && ok;
    d->okButton->click();
  });
  poll.start(100);
  QTimer::singleShot(15000, &app, [] { QApplication::exit(1); });
  QTimer::singleShot(0, [&] {
    // Refresh runs inside the dialog's hand-back; wait for the page to fill.
    QTimer *check = new QTimer(&w);
    QObject::connect(check, &QTimer::timeout, [&, check] {
      if (w.findChild<QLineEdit *>(QStringLiteral("edt_name"))->text().isEmpty() || w.Progress()) return;
      check->stop();
      const auto shot = [&](const char *button, const char *file) {
        QTest::mouseClick(w.findChild<QLabel *>(QString::fromLatin1(button)), Qt::LeftButton);
        QApplication::processEvents();
        ok = w.grab().save(out.filePath(QString::fromLatin1(file))) && ok;
      };
      shot("pnl_sys", "main-system.png");
      shot("pnl_eth", "main-eth.png");
      shot("pnl_wifi", "main-wifi.png");
      // The progress window with the longest text the pages show in it.
      app::ProgressWindow progress(&w);
      progress.SetOperation(QCoreApplication::translate("PageActions",
                                                        "The setting is successful, restart the print server "
                                                        "to take effect"));
      progress.show();
      QApplication::processEvents();
      ok = progress.grab().save(out.filePath(QStringLiteral("progress-long-text.png"))) && ok;
      QApplication::exit(ok ? 0 : 1);
    });
    check->start(100);
  });
  const int rc = QApplication::exec();
  util::SetMessagePresenter(nullptr);
  return rc;
}
