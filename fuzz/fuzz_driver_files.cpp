// Driver description files as the catalogue reads them: the INF reader
// (whole parse, and index with sections loaded on demand, fields and
// %name% substitution), the catalogue built from an INF file, and the PPD
// header reader. The two ways of reading an INF file must agree, and no
// field read is longer than Windows reads it.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdint>

#include "FuzzInput.h"
#include "install/PrinterCatalogue.h"
#include "install/inf/InfFile.h"
#include "install/inf/InfLines.h"

namespace {

using install::InfError;
using install::InfFile;

const char* const kSections[] = {"Version", "Manufacturer", "Strings", "Models", "Models.NTamd64"};

QString TempFile(const char* suffix, const QByteArray& bytes) {
  const QString path =
      QDir::tempPath() + QStringLiteral("/ruze3-fuzz-%1%2").arg(::getpid()).arg(QString::fromLatin1(suffix));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return path;
}

bool FitsAField(const std::string& raw) {
  return install::InfText(raw).size() <= qsizetype(install::InfLineReader::kMaxField);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  InfFile whole, indexed;
  InfError e1, e2;
  const bool parsed = whole.Parse(bytes, QStringLiteral("f.inf"), &e1);
  bool ok = indexed.Index(bytes, QStringLiteral("f.inf"), &e2);
  if (ok) ok = indexed.Load("Strings", &e2);
  for (const char* s : kSections) {
    if (ok) ok = indexed.Load(s, &e2);
  }
  fuzz::Check(parsed == ok);
  if (parsed && ok) {
    for (const char* s : kSections) {
      fuzz::Check(whole.LineCount(s) == indexed.LineCount(s));
      for (int i = 0; i < whole.LineCount(s); ++i) {
        const InfFile::Line* a = whole.LineAt(s, i);
        const InfFile::Line* b = indexed.LineAt(s, i);
        fuzz::Check(a && b && a->key == b->key && a->values == b->values);
        fuzz::Check(FitsAField(a->key));
        for (const std::string& v : a->values) fuzz::Check(FitsAField(v));
        fuzz::Check(whole.LineText(*a) == indexed.LineText(*b));
        for (int f = 0; f <= int(a->values.size()) + 1; ++f) fuzz::Check(whole.Field(*a, f) == indexed.Field(*b, f));
      }
    }
  }
  (void)whole.Substitute(std::string_view(bytes.constData(), size_t(bytes.size())));

  ModelList list;
  const QString inf = TempFile(".inf", bytes);
  (void)install::LoadDriverFile(inf, list);
  QFile::remove(inf);
  const QString ppd = TempFile(".ppd", bytes);
  (void)install::LoadPpdFile(ppd, list);
  QFile::remove(ppd);
  return 0;
}
