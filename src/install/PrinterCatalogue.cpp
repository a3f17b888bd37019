#include "PrinterCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
  if (items_.empty()) {
    items_ = std::move(entries);
    return;
  }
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
  return items_;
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

QString DeviceIdOfInfModel(const QString &company, const QString &model, const QStringList &hardwareIds) {
  QString maker = company.simplified();
  QString name = model.simplified();
  for (const QString &id : hardwareIds) {
    // USBPRINT\MAKERMODEL1A2B, LPTENUM\...: the device id's maker and model
    // run together, blanks as "_", cut to a few characters, and a checksum
    // of four hex digits after them.
    const qsizetype slash = id.indexOf(QLatin1Char('\\'));
    const QString bus = id.left(slash).trimmed().toUpper();
    if (slash < 0 || (bus != QLatin1String("USBPRINT") && bus != QLatin1String("LPTENUM"))) continue;
    QString text = id.mid(slash + 1).trimmed();
    static const QRegularExpression checksum(QStringLiteral("[0-9A-Fa-f]{4}$"));
    if (text.size() > 4 && checksum.match(text).hasMatch()) text.chop(4);
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Where the maker ends: the file's maker, or the model's first word.
    qsizetype modelAt = -1;
    if (text.startsWith(maker, Qt::CaseInsensitive))
      modelAt = maker.size();
    else if (const QString first = name.section(QLatin1Char(' '), 0, 0); !first.isEmpty())
      modelAt = text.indexOf(first, 1, Qt::CaseInsensitive);
    if (modelAt <= 0) continue;
    maker = text.left(modelAt).trimmed();
    const QString mdl = text.mid(modelAt).trimmed();
    // A model cut short is the start of the file's name for it: the name
    // says more.
    QString nameAfterMaker = name;
    for (const QString &m : {company.simplified(), maker})
      if (nameAfterMaker.startsWith(m + QLatin1Char(' '), Qt::CaseInsensitive))
        nameAfterMaker = nameAfterMaker.mid(m.size() + 1);
    if (!mdl.isEmpty() && !name.startsWith(mdl, Qt::CaseInsensitive) &&
        !nameAfterMaker.startsWith(mdl, Qt::CaseInsensitive))
      name = mdl;
    break;
  }
  return QStringLiteral("MFG:%1;MDL:%2;").arg(maker.remove(QLatin1Char(';')), name.remove(QLatin1Char(';')));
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
  // stands at the top: the first page decides for them, and the rest of
  // such a file is never read.
  constexpr qint64 kHead = 4096;
  QByteArray bytes;
  if (!file.ReadMore(&bytes, kHead)) return fail(0, QString::fromLocal8Bit(std::strerror(errno)));
  const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
  if (!file.AtEnd() && !utf16) {
    InfFile head;
    const qsizetype cut = bytes.lastIndexOf('\n');
    if (cut > 0 && head.Index(bytes.left(cut + 1), filename, nullptr) && head.Load("Version", nullptr)) {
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
    std::string scratch;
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
      QStringList hardwareIds;
      constexpr int kIdsRead = 16;
      for (int f = 2; f < 2 + kIdsRead; ++f) {
        const std::optional<std::string> id = inf.Field(*line, f);
        if (!id) break;
        hardwareIds << InfText(*id);
      }
      entry.deviceId = DeviceIdOfInfModel(companyCut, entry.name, hardwareIds);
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
                              const std::function<void(const InfError &)> &onError) {
  int loaded = 0;
  for (const QString &path : util::MakeFileList(folder, QStringLiteral(".*"))) {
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
