// The tool in one language: with the Simplified Chinese translation every
// text of every window reads Chinese, with the English one none does, and
// the translation files leave no text of their language untranslated.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QXmlStreamReader>

#include "AllWindows.h"
#include "QStringPrint.h"
#include "app/Translations.h"
#include "install/PortCheck.h"

namespace {

bool HasChinese(const QString &text) {
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  return text.contains(han);
}

// English words, not counting the names and abbreviations both languages
// write the same way.
bool HasEnglishWords(QString text) {
  static const QRegularExpression kept(
      QStringLiteral("\\b(IP|DNS|DHCP|MAC|USB\\d?|ETH\\d|WLAN|WIFI|WiFi|4G|TF|"
                     "CMD|OK|MQTT|INF|inf|ppd|PPD|IEEE1284|Mac)"
                     "\\b|%\\d|&\\w"));
  text.remove(kept);
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  return text.contains(word);
}

// Every text a user reads in the widget tree under root.
QStringList TextsOf(QWidget *root) {
  QStringList texts{root->windowTitle()};
  QList<QWidget *> widgets = root->findChildren<QWidget *>();
  widgets.prepend(root);
  for (QWidget *w : widgets) {
    texts << w->toolTip();
    if (auto *l = qobject_cast<QLabel *>(w)) texts << l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w)) texts << b->text();
    if (auto *g = qobject_cast<QGroupBox *>(w)) texts << g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w)) texts << e->placeholderText();
    if (auto *c = qobject_cast<QComboBox *>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto *t = qobject_cast<QTabWidget *>(w))
      for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
    if (auto *t = qobject_cast<QTreeWidget *>(w))
      for (int i = 0; i < t->columnCount(); ++i) texts << t->headerItem()->text(i);
  }
  texts.removeAll(QString());
  return texts;
}

class Translation : public ::testing::Test {
 protected:
  void TearDown() override {
    for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
};

TEST_F(Translation, ChineseLocalesGetChineseEveryOtherEnglish) {
  const struct {
    const char *locale;
    const char *translation;
  } cases[] = {{"zh_CN", "zh_CN"}, {"zh_TW", "zh_CN"}, {"en_US", "en"}, {"de_DE", "en"}, {"C", "en"}};
  for (const auto &c : cases)
    EXPECT_EQ(app::TranslationFor(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.translation))
        << c.locale;
}

TEST_F(Translation, ChineseShowsEveryWindowInChinese) {
  ASSERT_EQ(app::InstallTranslations(qApp, QLocale(QStringLiteral("zh_CN"))), QStringLiteral("zh_CN"));
  testsupport::AllWindows windows;
  for (QWidget *w : windows.All())
    for (const QString &text : TextsOf(w))
      EXPECT_TRUE(HasChinese(text) || !HasEnglishWords(text)) << w->objectName() << ": " << text;
  // The lower layers' messages too, which the windows show as they come.
  // Port 1 on loopback: nothing listens there, the refusal is at once.
  const auto unreachable = install::CheckPrinterPort(QStringLiteral("127.0.0.1"), 1, 2000);
  EXPECT_FALSE(unreachable.ok);
  EXPECT_TRUE(HasChinese(unreachable.message)) << unreachable.message;
  // Qt's own buttons (the message boxes' OK and Cancel) come from Qt's
  // translation, which the test machine has (qt6-translations-l10n).
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}

TEST_F(Translation, EnglishShowsNoChinese) {
  ASSERT_EQ(app::InstallTranslations(qApp, QLocale(QStringLiteral("en_GB"))), QStringLiteral("en"));
  testsupport::AllWindows windows;
  for (QWidget *w : windows.All())
    for (const QString &text : TextsOf(w)) EXPECT_FALSE(HasChinese(text)) << w->objectName() << ": " << text;
}

TEST_F(Translation, WithoutTranslationTheTextsStayAsWritten) {
  testsupport::AllWindows windows;
  EXPECT_EQ(windows.main.windowTitle(), QStringLiteral("Print Server Config Tool"));
  EXPECT_EQ(windows.admin.windowTitle(), QStringLiteral("高级设置"));
}

// Each .ts translates every text not already in its language, and keeps the
// placeholders and the keyboard mnemonic of the source.
TEST_F(Translation, FilesAreCompleteAndKeepPlaceholders) {
  const struct {
    const char *file;
    bool chineseTarget;
  } files[] = {{"ruze3_zh_CN.ts", true}, {"ruze3_en.ts", false}};
  static const QRegularExpression marks(QStringLiteral("%\\d|&\\w|\n"));
  const auto marksOf = [](const QString &text) {
    QStringList found;
    for (auto it = marks.globalMatch(text); it.hasNext();) found << it.next().captured();
    found.sort();
    return found;
  };
  for (const auto &f : files) {
    QFile file(QStringLiteral(RUZE_SOURCE_DIR "/translations/") + QString::fromLatin1(f.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.file;
    QXmlStreamReader xml(&file);
    QString source;
    int needed = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("source")) {
        source = xml.readElementText(QXmlStreamReader::SkipChildElements);
      } else if (xml.name() == QLatin1String("translation")) {
        const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (HasChinese(source) == f.chineseTarget) continue;  // already in the file's language
        ++needed;
        EXPECT_FALSE(unfinished || text.isEmpty()) << f.file << ": " << source;
        if (f.chineseTarget)
          EXPECT_TRUE(HasChinese(text) || !HasEnglishWords(text)) << f.file << ": " << text;
        else
          EXPECT_FALSE(HasChinese(text)) << f.file << ": " << text;
        EXPECT_EQ(marksOf(text), marksOf(source)) << f.file << ": " << source << " -> " << text;
      }
    }
    EXPECT_FALSE(xml.hasError()) << f.file << ": " << xml.errorString();
    EXPECT_GT(needed, 0) << f.file;
  }
}

}  // namespace
