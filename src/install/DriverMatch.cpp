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

// Separators do not tell models apart: "HL-L2350DW" is "HLL2350DW".
QString Compact(const QString& simplified) { return QString(simplified).remove(QLatin1Char(' ')); }

QString DropLeading(const QString& text, const QString& word) {
  if (word.isEmpty()) return text;
  if (text == word) return QString();
  if (text.startsWith(word + QLatin1Char(' '))) return text.mid(word.size() + 1);
  return text;
}

// A driver's name without what names the driver rather than the printer:
// ", hpcups 3.22.10", " Foomatic/hpijs", " - CUPS+Gutenprint v5.3.4",
// ", using brlaser v6", " (recommended)".
QString StripDriverSuffix(const QString& name) {
  qsizetype cut = name.size();
  for (const char* mark : {", ", " - ", " Foomatic/", " (", " CUPS+Gutenprint"}) {
    const qsizetype at = name.indexOf(QLatin1String(mark), 0, Qt::CaseInsensitive);
    if (at > 0 && at < cut) cut = at;
  }
  return name.left(cut);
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

// Among drivers that fit alike: one the collection marks recommended, then
// the printer maker's own or a specialised one, then Gutenprint, then Foomatic.
int Preference(const TModel& m) {
  const QString name = m.name.toLower();
  if (name.contains(QLatin1String("(recommended)"))) return 3;
  if (name.contains(QLatin1String("foomatic"))) return 0;
  if (name.contains(QLatin1String("gutenprint"))) return 1;
  return 2;
}

// The maker and model a driver is for: its device id where it gives them,
// else its company and name.
std::pair<QString, QString> DriverMakeModel(const TModel& m) {
  const TDeviceId id = ParseDeviceId(m.deviceId);
  const QString make = NormalizeMake(id.manufacturer.isEmpty() ? m.company : id.manufacturer);
  const QString model = NormalizeModel(id.model.isEmpty() ? m.name : id.model, make);
  return {make, model};
}

// A page description language: the command-set names printers give for it,
// and the words a driver's name uses for it.
struct Language {
  QStringList commands;
  QStringList nameWords;  // lower case
  bool labelDriver;       // served by a maker's label driver, not a generic one
};

const std::vector<Language>& FallbackLanguages() {
  // In order of preference: the richest language a printer speaks wins.
  static const std::vector<Language> languages = {
      {{"POSTSCRIPT", "PS", "PS2", "PS3", "POSTSCRIPT2", "BR-SCRIPT", "BRSCRIPT"}, {"postscript"}, false},
      {{"PCLXL", "PCL6", "PXL"}, {"pcl 6", "pcl xl", "pclxl"}, false},
      {{"PCL5", "PCL5E", "PCL5C", "PCL"}, {"pcl 5", "pcl laser", "pcl 4/5"}, false},
      {{"PCL3", "PCL3GUI"}, {"pcl 3"}, false},
      {{"ZPL", "ZPL2"}, {"zpl"}, true},
      {{"EPL", "EPL2"}, {"epl"}, true},
      {{"CPCL"}, {"cpcl"}, true},
  };
  return languages;
}

bool DriverSpeaks(const TModel& m, const Language& language) {
  if (Speaks(ParseDeviceId(m.deviceId), language.commands)) return true;
  const QString name = m.name.toLower();
  for (const QString& w : language.nameWords)
    if (name.contains(w)) return true;
  return false;
}

// The preferred of the candidates, -1 when there are none.
int Preferred(const std::vector<TModel>& catalogue, const std::vector<int>& candidates) {
  int best = -1;
  for (int i : candidates)
    if (best < 0 || Preference(catalogue[size_t(i)]) > Preference(catalogue[size_t(best)])) best = i;
  return best;
}

}  // namespace

QString NormalizeMake(const QString& make) {
  static const std::pair<const char*, const char*> aliases[] = {
      {"hewlett packard", "hp"}, {"okidata", "oki"},     {"kyocera mita", "kyocera"}, {"konica minolta", "minolta"},
      {"fuji xerox", "xerox"},   {"seiko epson", "epson"}, {"fujifilm", "fuji"}};
  // Words of a company's legal name that the printers' ids may leave out.
  static const QStringList suffixes = {"inc",          "corp",          "corporation", "co",   "ltd",
                                       "limited",      "industries",    "technologies", "international",
                                       "data",         "gmbh",          "ag",           "llc", "plc",
                                       "electronics",  "business",      "solutions"};
  QString m = Simplify(make);
  for (bool cut = true; cut;) {
    cut = false;
    for (const QString& suffix : suffixes) {
      if (m.endsWith(QLatin1Char(' ') + suffix)) {
        m.chop(suffix.size() + 1);
        cut = true;
      }
    }
  }
  for (const auto& [from, to] : aliases)
    if (m == QLatin1String(from)) return QString::fromLatin1(to);
  return m;
}

QString NormalizeModel(const QString& model, const QString& make) {
  // Words that name the driver rather than the printer.
  static const QRegularExpression version(QStringLiteral("\\d+(\\.\\d+)+"));
  static const QRegularExpression driverWords(QStringLiteral(
      "\\b(series|cups|foomatic|postscript|ps|pdf|pcl( ?[3456])?( ?xl)?|pxl|driver)\\b"));
  QString m = Simplify(StripDriverSuffix(model).toLower().remove(version));
  m = DropLeading(m, NormalizeMake(make));
  // Drivers often spell the maker out while the id abbreviates it.
  for (const QString& word : {QStringLiteral("hewlett packard"), QStringLiteral("hp")}) m = DropLeading(m, word);
  return m.replace(driverWords, QStringLiteral(" ")).simplified();
}

TDriverRecommendation RecommendDriver(const std::vector<TModel>& catalogue, const QString& printerModel,
                                      const QString& ieee1284) {
  const int n = int(catalogue.size());
  std::vector<int> named;
  for (int i = 0; i < n; ++i)
    if (catalogue[size_t(i)].name == printerModel) named.push_back(i);
  if (!named.empty()) return {Preferred(catalogue, named), TDriverFit::Exact};

  const TDeviceId id = ParseDeviceId(ieee1284);
  const QString make = NormalizeMake(id.manufacturer);
  const QString model = NormalizeModel(id.model.isEmpty() ? printerModel : id.model, make);
  const QString compactModel = Compact(model);

  if (!make.isEmpty() && !model.isEmpty()) {
    // The same maker and model, by the driver's device id or its name.
    std::vector<int> same;
    int series = -1;
    qsizetype seriesLen = 0;
    for (int i = 0; i < n; ++i) {
      const auto [dMake, dModel] = DriverMakeModel(catalogue[size_t(i)]);
      if (dMake != make || dModel.isEmpty()) continue;
      const QString compactDriver = Compact(dModel);
      if (compactDriver == compactModel) {
        same.push_back(i);
      } else if (compactModel.size() >= 4 && compactModel.contains(QRegularExpression(QStringLiteral("\\d"))) &&
                 compactDriver.endsWith(compactModel) && seriesLen == 0) {
        // The driver names the family too ("PIXMA MG3600" for "MG3600").
        if (series < 0 || Preference(catalogue[size_t(i)]) > Preference(catalogue[size_t(series)])) series = i;
      } else if (model.startsWith(dModel + QLatin1Char(' ')) &&
                 (dModel.size() > seriesLen ||
                  (dModel.size() == seriesLen && Preference(catalogue[size_t(i)]) > Preference(catalogue[size_t(series)])))) {
        // A series the model belongs to: the longest, most specific one.
        series = i;
        seriesLen = dModel.size();
      }
    }
    if (!same.empty()) return {Preferred(catalogue, same), TDriverFit::Exact};
    if (series >= 0) return {series, TDriverFit::Close};
  }

  for (const Language& language : FallbackLanguages()) {
    if (!Speaks(id, language.commands)) continue;
    std::vector<int> fits;
    for (int i = 0; i < n; ++i) {
      const TModel& m = catalogue[size_t(i)];
      if ((language.labelDriver || IsGeneric(m)) && DriverSpeaks(m, language)) fits.push_back(i);
    }
    if (!fits.empty()) return {Preferred(catalogue, fits), TDriverFit::Generic};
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
