#pragma once
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace app {

// The window texts are written partly in Chinese (the administrator's
// window) and partly in English (the rest), so every language needs a
// translation to see the tool in one language: Chinese locales get the
// Simplified Chinese one and every other locale the English one.
QString TranslationFor(const QLocale& locale);

// Installs the tool's translation for the locale, and Qt's own for the
// standard buttons and file dialogs where the system has it. Returns the
// name of the translation installed ("zh_CN", "en"), empty when none could
// be loaded; the texts then stay as written.
QString InstallTranslations(QCoreApplication* app, const QLocale& locale);

}  // namespace app
