#include "PrinterCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "util/FileSearch.h"
#include "util/TextConvert.h"

void ModelList::Append(PrinterModel entry) {
  QMutexLocker hold(&lock_);
  items_.push_back(std::move(entry));
}

void ModelList::AppendAll(std::vector<PrinterModel> &&entries) {
  QMutexLocker hold(&lock_);
  items_.insert(items_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

void ModelList::Clear() {
  QMutexLocker hold(&lock_);
  items_.clear();
}

int ModelList::Count() const {
  QMutexLocker hold(&lock_);
  return int(items_.size());
}

std::vector<PrinterModel> ModelList::Snapshot() const {
  QMutexLocker hold(&lock_);
  return {items_.begin(), items_.end()};
}

QStringList ModelList::Manufacturers() const {
  QMutexLocker hold(&lock_);
  QStringList out;
  for (const PrinterModel &m : items_)
    if (!out.contains(m.company, Qt::CaseSensitive)) out.append(m.company);
  return out;
}

std::vector<PrinterModel> ModelList::ModelsOf(const QString &company) const {
  QMutexLocker hold(&lock_);
  std::vector<PrinterModel> out;
  for (const PrinterModel &m : items_)
    if (m.company == company) out.push_back(m);
  return out;
}

std::optional<PrinterModel> ModelList::FindByName(const QString &name) const {
  QMutexLocker hold(&lock_);
  for (const PrinterModel &m : items_)
    if (m.name == name) return m;
  return std::nullopt;
}

namespace install {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterCatalogue)
};

std::unique_ptr<ModelList> &Global() {
  static std::unique_ptr<ModelList> list;
  return list;
}

// The fixed-size record keeps at most 255 characters of each name.
QString Cut(const QString &text) {
  if (text.size() <= kModelTextMax) return text;
  qsizetype n = kModelTextMax;
  if (text.at(n - 1).isHighSurrogate()) --n;  // never split a character
  return text.left(n);
}

// A text read from the file must fit the reader's 1024-character buffer.
constexpr size_t kTextBuffer = 1024;

}  // namespace

namespace {

// Case-blind comparisons for the device id of every model of every driver
// file: Qt's own, and the copies a hardware id would need before them, cost
// more than reading the file. ASCII, nearly every character of a hardware
// id, is compared here; Qt compares from the first other character on. In
// a hardware id ("id" below) "_" stands for a blank.
QChar IdChar(QChar c) { return c == u'_' ? QChar(u' ') : c; }

bool SameNoCase(QStringView a, QStringView b, bool aIsId = false) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const char16_t x = (aIsId ? IdChar(a[i]) : a[i]).unicode(), y = b[i].unicode();
    if (x == y) continue;
    if (x >= 0x80 || y >= 0x80) {
      const QString rest = aIsId ? a.mid(i).toString().replace(u'_', u' ') : a.mid(i).toString();
      return rest.compare(b.mid(i), Qt::CaseInsensitive) == 0;
    }
    if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
  }
  return true;
}

bool StartsWithNoCase(QStringView text, QStringView prefix, bool textIsId = false) {
  return text.size() >= prefix.size() && SameNoCase(text.left(prefix.size()), prefix, textIsId);
}

qsizetype IndexInIdNoCase(QStringView id, QStringView needle, qsizetype from) {
  const char16_t first = needle.front().unicode();
  for (qsizetype i = from; i + needle.size() <= id.size(); ++i) {
    const char16_t c = IdChar(id[i]).unicode();
    // Two ASCII characters that are not the same letter: no match here.
    if (c < 0x80 && first < 0x80 && c != first &&
        ((c | 0x20) != (first | 0x20) || (c | 0x20) < 'a' || (c | 0x20) > 'z'))
      continue;
    if (SameNoCase(id.mid(i, needle.size()), needle, true)) return i;
  }
  return -1;
}

// QString::simplified, without a copy for text that is simple already.
QString Simplified(const QString &text) {
  bool blank = true;  // at the start, or after a blank
  for (const QChar c : text) {
    const bool space = c.unicode() < 0x80 ? (c == u' ' || (c >= u'\t' && c <= u'\r')) : c.isSpace();
    if (space && (blank || c != u' ')) return text.simplified();
    blank = space;
  }
  return blank && !text.isEmpty() ? text.simplified() : text;
}

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The buses whose hardware ids carry the printer's device id.
bool IsPrinterBus(QStringView bus) {
  bus = bus.trimmed();
  return SameNoCase(bus, u"USBPRINT") || SameNoCase(bus, u"LPTENUM");
}

// "MFG:maker;MDL:model;", with the semicolons of maker and model left out.
QString DeviceIdText(QStringView maker, QStringView model) {
  QString id(maker.size() + model.size() + 10, Qt::Uninitialized);  // "MFG:" ";MDL:" ";"
  QChar *out = id.data();
  const auto put = [&out](QStringView text, bool dropSemicolons) {
    for (const QChar c : text)
      if (!dropSemicolons || c != u';') *out++ = c;
  };
  put(u"MFG:", false);
  put(maker, true);
  put(u";MDL:", false);
  put(model, true);
  put(u";", false);
  id.truncate(out - id.constData());
  return id;
}

}  // namespace

namespace {

// The device id of one model: companySimple is the file's maker, simplified
// once for all its models; nextId gives the hardware ids one at a time
// (false when none is left), asked only until one tells maker and model.
template <typename NextId>
QString DeviceIdOfModel(const QString &companySimple, const QString &model, NextId nextId) {
  QString maker = companySimple;
  QString name = Simplified(model);
  QString id;
  while (nextId(id)) {
    // USBPRINT\MAKERMODEL1A2B, LPTENUM\...: the device id's maker and model
    // run together, blanks as "_", cut to a few characters, and a checksum
    // of four hex digits after them.
    const qsizetype slash = id.indexOf(QLatin1Char('\\'));
    if (slash < 0 || !IsPrinterBus(QStringView(id).left(slash))) continue;
    QStringView rest = QStringView(id).mid(slash + 1).trimmed();
    if (rest.size() > 4 && std::all_of(rest.end() - 4, rest.end(), IsHexDigit)) rest.chop(4);
    // Where the maker ends: the file's maker, or the model's first word.
    qsizetype modelAt = -1;
    if (StartsWithNoCase(rest, maker, true)) {
      modelAt = maker.size();
    } else {
      const qsizetype blank = name.indexOf(QLatin1Char(' '));
      const QStringView first = blank < 0 ? QStringView(name) : QStringView(name).left(blank);
      if (!first.isEmpty()) modelAt = IndexInIdNoCase(rest, first, 1);
    }
    if (modelAt <= 0) continue;
    QString text = rest.toString();
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    maker = QStringView(text).left(modelAt).trimmed().toString();
    const QStringView mdl = QStringView(text).mid(modelAt).trimmed();
    // A model cut short is the start of the file's name for it: the name
    // says more.
    QStringView nameAfterMaker = name;
    for (const QString &m : {companySimple, maker})
      if (nameAfterMaker.size() > m.size() && StartsWithNoCase(nameAfterMaker, m) &&
          nameAfterMaker[m.size()] == QLatin1Char(' '))
        nameAfterMaker = nameAfterMaker.mid(m.size() + 1);
    if (!mdl.isEmpty() && !StartsWithNoCase(name, mdl) && !StartsWithNoCase(nameAfterMaker, mdl)) name = mdl.toString();
    break;
  }
  return DeviceIdText(maker, name);
}

}  // namespace

QString DeviceIdOfInfModel(const QString &company, const QString &model, const QStringList &hardwareIds) {
  qsizetype next = 0;
  return DeviceIdOfModel(Simplified(company), model, [&](QString &id) {
    if (next >= hardwareIds.size()) return false;
    id = hardwareIds[next++];
    return true;
  });
}

void MakeCatalogue() {
  if (!Global()) Global() = std::make_unique<ModelList>();
}

ModelList *Catalogue() { return Global().get(); }

bool LoadDriverFile(const QString &filename) {
  MakeCatalogue();
  return LoadDriverFile(filename, *Catalogue());
}

bool LoadDriverFile(const QString &filename, ModelList &list, InfError *error) {
  InfError scratch;
  InfError &err = error ? *error : scratch;
  auto fail = [&](int line, const QString &why, bool notADriver = false) {
    err = InfError{filename, line, why, notADriver};
    return false;
  };
  RegularFile file;
  if (!file.Open(filename, InfFile::kMaxFileSize, &err)) return false;
  // Most files of a driver folder are of other classes, and [Version]
  // stands at the top: its first kilobyte decides for nearly all of them,
  // and the rest of such a file is never read (nor copied: the copy is most
  // of what reading costs). A file it does not decide for is read whole.
  constexpr qint64 kHead = 1024;
  QByteArray bytes;
  if (!file.ReadMore(&bytes, kHead)) return fail(0, QString::fromLocal8Bit(std::strerror(errno)));
  const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
  if (!file.AtEnd() && !utf16) {
    InfFile head;
    const qsizetype cut = bytes.lastIndexOf('\n');
    if (cut > 0 && head.Index(QByteArray::fromRawData(bytes.constData(), cut + 1), filename, nullptr) &&
        head.Load("Version", nullptr)) {
      const InfFile::Line *cls = head.FindLine("Version", "Class");
      if (cls) {
        const std::string text = head.LineText(*cls);
        if (text.find('%') == std::string::npos && text != "Printer")
          return fail(head.LineNumber(*cls), Tr::tr("class is not \"Printer\""), true);
      }
    }
  }
  if (!file.ReadMore(&bytes, InfFile::kMaxFileSize)) return fail(0, QString::fromLocal8Bit(std::strerror(errno)));

  // Most files of a driver folder are of other classes: read [Version]
  // first, and the other sections only as a printer driver needs them.
  InfFile inf;
  const std::string kPrinter = "Printer";
  if (!inf.Index(bytes, filename, &err) || !inf.Load("Version", &err)) return false;
  const InfFile::Line *cls = inf.FindLine("Version", "Class");
  if (!cls || inf.LineText(*cls).find('%') != std::string::npos) {
    // Names or values written as %name%: they need [Strings].
    if (!inf.Load("Strings", &err)) return false;
    cls = inf.FindLine("Version", "Class");
  }
  if (!cls) return fail(0, Tr::tr("no Class in [Version]"), true);
  const std::string clsText = inf.LineText(*cls);
  if (clsText.size() >= kTextBuffer) return fail(inf.LineNumber(*cls), Tr::tr("Class text too long"));
  if (clsText != kPrinter) return fail(inf.LineNumber(*cls), Tr::tr("class is not \"Printer\""), true);
  if (!inf.Load("Strings", &err) || !inf.Load("Manufacturer", &err)) return false;

  // The models found go into the list in one step, also those found before
  // a fault ends the file.
  std::vector<PrinterModel> found;
  struct AppendOnExit {
    ModelList &list;
    std::vector<PrinterModel> &found;
    ~AppendOnExit() { list.AppendAll(std::move(found)); }
  } appendOnExit{list, found};
  const int makers = inf.LineCount("Manufacturer");
  if (makers < 0) return fail(0, Tr::tr("no [Manufacturer] section"), true);
  for (int i = 0; i < makers; ++i) {
    const InfFile::Line *maker = inf.LineAt("Manufacturer", i);
    const std::optional<std::string> makerName = inf.Field(*maker, 0);
    if (!makerName || makerName->size() >= kTextBuffer)
      return fail(inf.LineNumber(*maker), Tr::tr("manufacturer name cannot be read"));
    const std::string value = inf.LineText(*maker);
    if (value.size() >= kTextBuffer) return fail(inf.LineNumber(*maker), Tr::tr("manufacturer line too long"));
    const QStringList pieces = util::StrToList(InfText(value), QStringLiteral(","));
    const QString company = pieces.front();
    const QString companyCut = Cut(company);
    const QString models = pieces.size() > 1 ? company + QLatin1Char('.') + pieces.back() : company;
    const std::string modelsKey = models.toStdString();
    if (!inf.Load(modelsKey, &err)) return false;
    const int count = inf.LineCount(modelsKey);
    if (count <= 0)
      return fail(inf.LineNumber(*maker),
                  Tr::tr("models section [%1] %2").arg(models, count < 0 ? Tr::tr("missing") : Tr::tr("empty")));
    if (found.empty()) found.reserve(size_t(count));  // most files have one maker
    const QString companySimple = Simplified(companyCut);
    std::string scratch, idScratch;
    for (int j = 0; j < count; ++j) {
      const InfFile::Line *line = inf.LineAt(modelsKey, j);
      const std::optional<std::string_view> model = inf.Field(*line, 0, scratch);
      if (!model || model->size() >= kTextBuffer)
        return fail(inf.LineNumber(*line), Tr::tr("model name cannot be read"));
      if (model->find('{') != std::string_view::npos) continue;
      PrinterModel &entry = found.emplace_back();
      entry.driverRef = filename;
      entry.name = entry.displayName = Cut(InfText(*model));
      entry.company = companyCut;
      // What the spooler's drivers are matched by: the printer's own maker
      // and model where its hardware ids tell them, else the file's words.
      constexpr int kIdsRead = 16;
      int field = 2;
      entry.deviceId = DeviceIdOfModel(companySimple, entry.name, [&](QString &id) {
        if (field >= 2 + kIdsRead) return false;
        const std::optional<std::string_view> text = inf.Field(*line, field++, idScratch);
        if (!text) return false;
        id = InfText(*text);
        return true;
      });
      entry.source = DriverSource::InfFile;
    }
  }
  return true;
}

bool LoadPpdFile(const QString &filename, ModelList &list, InfError *error) {
  InfError scratch;
  InfError &err = error ? *error : scratch;
  QFile file;
  if (!InfFile::OpenRegular(filename, file, &err)) return false;
  // The keywords we need stand near the top; a PPD is never megabytes of
  // header.
  constexpr int kMaxLines = 5000;
  QString manufacturer, nickName, modelName, deviceId;
  auto quoted = [](const QByteArray &line) {
    const qsizetype a = line.indexOf('"');
    const qsizetype b = line.lastIndexOf('"');
    return a >= 0 && b > a ? InfText(line.mid(a + 1, b - a - 1).toStdString()) : QString();
  };
  for (int n = 0; n < kMaxLines && !file.atEnd(); ++n) {
    const QByteArray line = file.readLine(4096).trimmed();
    if (n == 0 && !line.startsWith("*PPD-Adobe:")) {
      err = InfError{filename, 1, Tr::tr("not a PPD file"), true};
      return false;
    }
    if (line.startsWith("*Manufacturer:"))
      manufacturer = quoted(line);
    else if (line.startsWith("*NickName:"))
      nickName = quoted(line);
    else if (line.startsWith("*ModelName:"))
      modelName = quoted(line);
    else if (line.startsWith("*1284DeviceID:"))
      deviceId = quoted(line);
  }
  PrinterModel entry;
  entry.name = entry.displayName = Cut(nickName.isEmpty() ? modelName : nickName);
  if (entry.name.isEmpty()) {
    err = InfError{filename, 0, Tr::tr("PPD file names no model")};
    return false;
  }
  entry.company = Cut(manufacturer.isEmpty() ? entry.name.section(QLatin1Char(' '), 0, 0) : manufacturer);
  entry.driverRef = filename;
  entry.deviceId = deviceId;
  entry.source = DriverSource::PpdFile;
  list.Append(std::move(entry));
  return true;
}

int LoadDriverFilesFromFolder(const QString &folder, ModelList &list,
                              const std::function<void(const InfError &)> &onError,
                              const std::function<bool()> &carryOn) {
  int loaded = 0;
  for (const QString &path : util::MakeFileList(folder, QStringLiteral(".*"), carryOn)) {
    if (carryOn && !carryOn()) break;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("inf") && suffix != QLatin1String("ppd")) continue;
    InfError err;
    const bool ok = suffix == QLatin1String("inf") ? LoadDriverFile(path, list, &err) : LoadPpdFile(path, list, &err);
    if (ok)
      ++loaded;
    else if (onError && !err.notADriver)
      onError(err);
  }
  return loaded;
}

}  // namespace install
