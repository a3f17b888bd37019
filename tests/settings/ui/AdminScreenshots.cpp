// Renders the two administrator dialogs to PNG files for a look at their
// layout: admin_screenshots OUTDIR [BOX_ADDRESS]. With a box address the
// advanced window shows what that box reports (network link).
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/Translations.h"
#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "settings/ui/AdminWindow.h"
#include "settings/ui/PasswordDialog.h"

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  app::InstallTranslations(&app, QLocale::system());  // LANG picks the language
  if (argc < 2) {
    std::fprintf(stderr, "usage: admin_screenshots OUTDIR [BOX_ADDRESS]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QString box = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

  settings::PasswordDialog prompt(nullptr);
  prompt.show();
  QTest::keyClicks(prompt.password, QStringLiteral("531904"));
  bool ok = prompt.grab().save(out.filePath(QStringLiteral("admin-password.png")));

  protocol::BoxSession session(std::make_shared<links::NetLink>(box));
  settings::AdminWindow window(nullptr,
                               {[box] { return !box.isEmpty(); }, [&]() -> protocol::BoxSession & { return session; }});
  window.show();
  ok = window.grab().save(out.filePath(QStringLiteral("advanced-settings.png"))) && ok;
  return ok ? 0 : 1;
}
