#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QString TranslationFor(const QLocale& locale) {
  // The language messages are shown in (LANGUAGE, LC_MESSAGES) may differ
  // from the one numbers are written in; the first one asked for decides.
  const QStringList asked = locale.uiLanguages();
  const QLocale first = asked.isEmpty() ? locale : QLocale(asked.first());
  return first.language() == QLocale::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
}

QString InstallTranslations(QCoreApplication* app, const QLocale& locale) {
  const QString name = TranslationFor(locale);
  auto* own = new QTranslator(app);
  if (!own->load(QStringLiteral(":/i18n/ruze3_") + name)) {
    delete own;
    return QString();
  }
  QCoreApplication::installTranslator(own);
  // English needs nothing from Qt: its own texts are English already.
  if (name != QLatin1String("en")) {
    auto* qt = new QTranslator(app);
    if (qt->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qt);
    else
      delete qt;
  }
  return name;
}

}  // namespace app
