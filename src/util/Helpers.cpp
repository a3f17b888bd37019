#include "Helpers.h"

#include <arpa/inet.h>

#include <cctype>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "platform/IcmpEcho.h"
#include "util/EventWait.h"

namespace util {

bool IsLegalIP(const QString &text) {
  if (GetSubStrCount(QStringLiteral("."), text) != 3)
    return false;
  const QByteArray narrow = text.toLocal8Bit();
  // The C library stops reading at a blank and ignores what follows; that
  // text would then go to the box as its address. Only the four numbers
  // (decimal, octal or hex, as the library reads them) and their dots.
  for (char c : narrow) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'x' &&
        c != 'X')
      return false;
  }
  return inet_addr(narrow.constData()) != INADDR_NONE;
}

int GetSubStrCount(const QString &sub, const QString &parent) {
  if (sub.isEmpty())
    return 0;
  const QString s = sub.toUpper();
  const QString p = parent.toUpper();
  int count = 0;
  for (qsizetype at = p.indexOf(s); at >= 0; at = p.indexOf(s, at + 1))
    ++count;
  return count;
}

bool PingHost(const QString &address) {
  const in_addr_t addr = inet_addr(address.toLocal8Bit().constData());
  return platform::IcmpEcho(addr, 50);
}

void Delay(uint32_t ms) {
  if (ms == 0)
    return;
  // Handlers and timers keep running; the thread sleeps in the event
  // dispatcher in between.
  EventWait().Until([] { return false; }, ms);
}

QStringList StrToList(const QString &text, const QString &separator) {
  QStringList out;
  if (separator.isEmpty())
    return {text};
  QString rest = text;
  for (qsizetype at = rest.indexOf(separator, 0, Qt::CaseSensitive); at >= 0;
       at = rest.indexOf(separator, 0, Qt::CaseSensitive)) {
    out.append(rest.left(at));
    rest.remove(0, at + separator.size());
  }
  out.append(rest);
  return out;
}

int HexToint(const QString &text) {
  if (text.isEmpty())
    return 0;
  bool ok = false;
  // Only plain hex digits: no sign, no prefix, no blanks.
  for (QChar c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
          (c >= u'A' && c <= u'F')))
      return 0;
  }
  const qlonglong v = text.toLongLong(&ok, 16);
  if (!ok || v > INT32_MAX)
    return 0;
  return int(v);
}

int HexToTBytes(const QString &hex, QByteArray &bytes) {
  const int n = int(hex.size() / 2);
  bytes.resize(n);
  for (int i = 0; i < n; ++i)
    bytes[i] = char(uint8_t(HexToint(hex.mid(2 * i, 2))));
  return n;
}

namespace {

void CollectFiles(const QString &directory, const QString &extension,
                  QStringList &out) {
  // readdir order, like the file system lists the entries; "." and ".."
  // never appear with NoDotAndDotDot.
  QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System |
                                 QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    QCoreApplication::processEvents();
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    if (info.isDir()) {
      // A link to a directory could lead back up the tree: never follow it.
      if (!info.isSymLink())
        CollectFiles(path + QLatin1Char('/'), extension, out);
      continue;
    }
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    if (extension == QLatin1String(".*") ||
        ext.compare(extension, Qt::CaseInsensitive) == 0)
      out.append(directory + name);
  }
}

} // namespace

QStringList MakeFileList(const QString &directory, const QString &extension) {
  QString dir = directory;
  // Trim blanks and control characters at both ends.
  while (!dir.isEmpty() && dir.front().unicode() <= 0x20)
    dir.remove(0, 1);
  while (!dir.isEmpty() && dir.back().unicode() <= 0x20)
    dir.chop(1);
  if (!dir.endsWith(QLatin1Char('/')))
    dir += QLatin1Char('/');
  QStringList out;
  if (!QFileInfo(dir).isDir())
    return out;
  CollectFiles(dir, extension, out);
  return out;
}

QString GetApplicationPath() {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

} // namespace util
