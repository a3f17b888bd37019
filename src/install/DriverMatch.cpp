#include "DriverMatch.h"

#include <algorithm>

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

// Lower case, every run of other characters than letters and digits one
// blank, no blank at either end. By hand: it runs for every driver of a
// collection of thousands.
QString Simplify(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool gap = false;
  for (const QChar c : text) {
    if (c.isLetterOrNumber()) {
      if (gap && !out.isEmpty()) out += QLatin1Char(' ');
      gap = false;
      out += c.toLower();
    } else {
      gap = true;
    }
  }
  return out;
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
  return m.company.compare(QLatin1String("generic"), Qt::CaseInsensitive) == 0 ||
         m.name.startsWith(QLatin1String("generic "), Qt::CaseInsensitive);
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
  // Version numbers ("1.2.3") name the driver, not the printer.
  QString text = StripDriverSuffix(model);
  for (qsizetype i = 0; i < text.size();) {
    if (!text[i].isDigit() || (i > 0 && text[i - 1].isLetterOrNumber())) {
      ++i;
      continue;
    }
    qsizetype j = i, dots = 0;
    while (j < text.size() && (text[j].isDigit() || (text[j] == QLatin1Char('.') && j + 1 < text.size() && text[j + 1].isDigit()))) {
      if (text[j] == QLatin1Char('.')) ++dots;
      ++j;
    }
    if (dots > 0) text.remove(i, j - i);
    else i = j;
  }
  QString m = Simplify(text);
  m = DropLeading(m, NormalizeMake(make));
  // Drivers often spell the maker out while the id abbreviates it.
  for (const QString& word : {QStringLiteral("hewlett packard"), QStringLiteral("hp")}) m = DropLeading(m, word);
  // Words that name the driver or its language rather than the printer:
  // "series", "cups", "pcl 6", "pcl xl", "postscript"...
  static const QStringList driverWords = {"series", "cups", "foomatic", "postscript", "ps", "pdf", "pxl", "driver",
                                          "pcl3",   "pcl4", "pcl5",     "pcl6",       "pclxl"};
  const QStringList words = m.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList kept;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (words[i] == QLatin1String("pcl")) {
      if (i + 1 < words.size() && words[i + 1].size() == 1 && QStringLiteral("3456").contains(words[i + 1])) ++i;
      if (i + 1 < words.size() && words[i + 1] == QLatin1String("xl")) ++i;
      continue;
    }
    if (!driverWords.contains(words[i])) kept << words[i];
  }
  return kept.join(QLatin1Char(' '));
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
    // "MG3600" may match "PIXMA MG3600"; a short or digit-less name could
    // end too many others.
    const bool familyMatchable =
        compactModel.size() >= 4 && std::any_of(compactModel.begin(), compactModel.end(), [](QChar c) { return c.isDigit(); });
    int series = -1;
    qsizetype seriesLen = 0;
    for (int i = 0; i < n; ++i) {
      const TModel& m = catalogue[size_t(i)];
      const TDeviceId dId = ParseDeviceId(m.deviceId);
      // The maker first: most drivers are another maker's, and their
      // models need not be looked at.
      const QString dMake = NormalizeMake(dId.manufacturer.isEmpty() ? m.company : dId.manufacturer);
      if (dMake != make) continue;
      const QString dModel = NormalizeModel(dId.model.isEmpty() ? m.name : dId.model, dMake);
      if (dModel.isEmpty()) continue;
      const QString compactDriver = Compact(dModel);
      if (compactDriver == compactModel) {
        same.push_back(i);
      } else if (familyMatchable && compactDriver.endsWith(compactModel) && seriesLen == 0) {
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
