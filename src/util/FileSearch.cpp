#include "util/FileSearch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace util {

namespace {

void CollectFiles(const QString &directory, const QString &extension, QStringList &out,
                  const std::function<bool()> &carryOn) {
  // readdir order, like the file system lists the entries; "." and ".."
  // never appear with NoDotAndDotDot.
  QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    if (carryOn && !carryOn()) return;
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    if (info.isDir()) {
      // A link to a directory could lead back up the tree: never follow it.
      if (!info.isSymLink()) CollectFiles(path + QLatin1Char('/'), extension, out, carryOn);
      continue;
    }
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    if (extension == QLatin1String(".*") || ext.compare(extension, Qt::CaseInsensitive) == 0)
      out.append(directory + name);
  }
}

}  // namespace

QStringList MakeFileList(const QString &directory, const QString &extension, const std::function<bool()> &carryOn) {
  QString dir = directory;
  // Trim blanks and control characters at both ends.
  while (!dir.isEmpty() && dir.front().unicode() <= 0x20) dir.remove(0, 1);
  while (!dir.isEmpty() && dir.back().unicode() <= 0x20) dir.chop(1);
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  QStringList out;
  if (!QFileInfo(dir).isDir()) return out;
  CollectFiles(dir, extension, out, carryOn);
  return out;
}

}  // namespace util
