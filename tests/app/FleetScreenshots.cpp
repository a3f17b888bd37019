// Renders the fleet window for a look at it: fleet_screenshots OUTDIR FIRST
// COUNT. COUNT boxes (boxsim --boxes) must be serving from address FIRST.
// Writes the table after Refresh all with two boxes selected, and after a
// setting went to them.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/FleetWindow.h"
#include "app/Translations.h"
#include "util/MsgDlg.h"

namespace {

// The preview is confirmed without showing a box.
class ConfirmAll : public util::MessagePresenter {
 public:
  void Show(int, const QString &, const QString &, util::MsgAnswered answered) override {
    if (answered) answered(util::kMsgResultOk);
  }
};

void WaitFinished(app::FleetWindow &w) {
  if (!w.Run().Running()) return;
  QEventLoop loop;
  QObject::connect(&w.Run(), &fleet::FleetRun::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  app::InstallTranslations(&app, QLocale::system());  // LANG picks the language
  if (argc < 4) {
    std::fprintf(stderr, "usage: fleet_screenshots OUTDIR FIRST COUNT\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QStringList first = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('.'));
  const int count = std::atoi(argv[3]);
  if (first.size() != 4 || count < 1) return 2;
  ConfirmAll confirm;
  util::SetMessagePresenter(&confirm);

  app::FleetWindow w(nullptr, {});
  QStringList addresses;
  for (int i = 0; i < count; ++i) {
    addresses << QStringLiteral("%1.%2.%3.%4").arg(first[0], first[1], first[2]).arg(first[3].toInt() + i);
    w.AddAddress(addresses.back());
  }
  w.show();
  w.RefreshAll();
  WaitFinished(w);
  w.SelectAddresses(addresses.mid(0, 2));
  bool ok = w.grab().save(out.filePath(QStringLiteral("fleet-status.png")));
  w.findChild<QComboBox *>(QStringLiteral("cbb_fleet_setting"))->setCurrentIndex(0);
  w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_value"))->setText(QStringLiteral("30"));
  w.SelectAddresses(addresses);
  w.ApplyToSelected();
  WaitFinished(w);
  ok = w.grab().save(out.filePath(QStringLiteral("fleet-outcomes.png"))) && ok;
  return ok ? 0 : 1;
}
