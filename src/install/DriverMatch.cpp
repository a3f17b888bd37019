#include "DriverMatch.h"

#include <QRegularExpression>

TDeviceId ParseDeviceId(const QString& ieee1284) {
  TDeviceId id;
  for (const QString& piece : ieee1284.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype colon = piece.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = piece.left(colon).trimmed().toUpper();
    const QString value = piece.mid(colon + 1).trimmed();
    if ((key == QLatin1String("MFG") || key == QLatin1String("MANUFACTURER")) && id.manufacturer.isEmpty())
      id.manufacturer = value;
    else if ((key == QLatin1String("MDL") || key == QLatin1String("MODEL")) && id.model.isEmpty())
      id.model = value;
    else if ((key == QLatin1String("CMD") || key == QLatin1String("COMMAND SET")) && id.commands.isEmpty())
      for (const QString& c : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) id.commands.append(c.trimmed());
  }
  return id;
}

namespace {

QString Simplify(const QString& text) {
  static const QRegularExpression punct(QStringLiteral("[^\\p{L}\\p{N}]+"));
  return text.toLower().replace(punct, QStringLiteral(" ")).simplified();
}

QString DropLeading(const QString& text, const QString& word) {
  if (word.isEmpty()) return text;
  if (text == word) return QString();
  if (text.startsWith(word + QLatin1Char(' '))) return text.mid(word.size() + 1);
  return text;
}

bool Speaks(const TDeviceId& id, const QStringList& names) {
  for (const QString& c : id.commands)
    for (const QString& n : names)
      if (c.compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsGeneric(const TModel& m) {
  return Simplify(m.company) == QLatin1String("generic") || Simplify(m.name).startsWith(QLatin1String("generic "));
}

// The maker and model a driver is for: its device id where it gives them,
// else its company and name.
std::pair<QString, QString> DriverMakeModel(const TModel& m) {
  const TDeviceId id = ParseDeviceId(m.deviceId);
  const QString make = NormalizeMake(id.manufacturer.isEmpty() ? m.company : id.manufacturer);
  const QString model = NormalizeModel(id.model.isEmpty() ? m.name : id.model, make);
  return {make, model};
}

}  // namespace

QString NormalizeMake(const QString& make) {
  static const std::pair<const char*, const char*> aliases[] = {
      {"hewlett packard", "hp"},  {"lexmark international", "lexmark"}, {"oki data", "oki"},
      {"okidata", "oki"},         {"kyocera mita", "kyocera"},           {"konica minolta", "minolta"},
      {"fuji xerox", "xerox"},    {"brother industries", "brother"},     {"seiko epson", "epson"}};
  QString m = Simplify(make);
  for (const auto& [from, to] : aliases)
    if (m == QLatin1String(from)) return QString::fromLatin1(to);
  return m;
}

QString NormalizeModel(const QString& model, const QString& make) {
  // Words that name the driver rather than the printer.
  static const QRegularExpression version(QStringLiteral("\\d+(\\.\\d+)+"));
  static const QRegularExpression driverWords(QStringLiteral(
      "\\b(series|cups|foomatic|postscript|ps|pdf|pcl( ?[3456])?( ?xl)?|pxl|driver)\\b"));
  QString m = Simplify(model.toLower().remove(version));
  m = DropLeading(m, NormalizeMake(make));
  // Drivers often spell the maker out while the id abbreviates it.
  for (const QString& word : {QStringLiteral("hewlett packard"), QStringLiteral("hp")}) m = DropLeading(m, word);
  return m.replace(driverWords, QStringLiteral(" ")).simplified();
}

TDriverRecommendation RecommendDriver(const std::vector<TModel>& catalogue, const QString& printerModel,
                                      const QString& ieee1284) {
  const int n = int(catalogue.size());
  for (int i = 0; i < n; ++i)
    if (catalogue[size_t(i)].name == printerModel) return {i, TDriverFit::Exact};

  const TDeviceId id = ParseDeviceId(ieee1284);
  const QString make = NormalizeMake(id.manufacturer);
  const QString model = NormalizeModel(id.model.isEmpty() ? printerModel : id.model, make);

  if (!make.isEmpty() && !id.model.isEmpty()) {
    const QString wantModel = Simplify(id.model);
    for (int i = 0; i < n; ++i) {
      const TDeviceId d = ParseDeviceId(catalogue[size_t(i)].deviceId);
      if (NormalizeMake(d.manufacturer) == make && Simplify(d.model) == wantModel) return {i, TDriverFit::Exact};
    }
  }

  if (!make.isEmpty() && !model.isEmpty()) {
    int best = -1;
    qsizetype bestLen = 0;
    for (int i = 0; i < n; ++i) {
      const auto [dMake, dModel] = DriverMakeModel(catalogue[size_t(i)]);
      if (dMake != make || dModel.isEmpty()) continue;
      // The same model counts more than any series it belongs to.
      const bool same = dModel == model;
      const bool series = model.startsWith(dModel + QLatin1Char(' '));
      const qsizetype len = same ? model.size() + 1 : dModel.size();
      if ((same || series) && len > bestLen) {
        best = i;
        bestLen = len;
      }
    }
    if (best >= 0) return {best, TDriverFit::Close};
  }

  const QStringList postscript = {QStringLiteral("POSTSCRIPT"), QStringLiteral("PS"), QStringLiteral("BR-SCRIPT"),
                                  QStringLiteral("PS2"), QStringLiteral("PS3"), QStringLiteral("POSTSCRIPT2")};
  const QStringList pcl = {QStringLiteral("PCL"), QStringLiteral("PCL5"), QStringLiteral("PCL5E"),
                           QStringLiteral("PCL5C"), QStringLiteral("PCL6"), QStringLiteral("PCLXL"),
                           QStringLiteral("PCL3GUI"), QStringLiteral("PCL3")};
  for (const QStringList* language : {&postscript, &pcl}) {
    if (!Speaks(id, *language)) continue;
    for (int i = 0; i < n; ++i) {
      const TModel& m = catalogue[size_t(i)];
      if (IsGeneric(m) && Speaks(ParseDeviceId(m.deviceId), *language)) return {i, TDriverFit::Generic};
    }
  }
  return {};
}

QString DriverFitText(TDriverFit fit) {
  switch (fit) {
    case TDriverFit::Exact: return QStringLiteral("exact");
    case TDriverFit::Close: return QStringLiteral("close");
    case TDriverFit::Generic: return QStringLiteral("generic");
    case TDriverFit::None: break;
  }
  return QStringLiteral("none");
}
