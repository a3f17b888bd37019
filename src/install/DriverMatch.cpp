#include "DriverMatch.h"

#include <QSet>
#include <algorithm>

namespace {

// Lower case, every run of other characters than letters and digits one
// blank, no blank at either end. By hand: it runs for every driver of a
// collection of thousands.
QString Simplify(const QString &text) {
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
QString Compact(const QString &simplified) { return QString(simplified).remove(QLatin1Char(' ')); }

QString DropLeading(const QString &text, const QString &word) {
  if (word.isEmpty()) return text;
  if (text == word) return QString();
  if (text.startsWith(word + QLatin1Char(' '))) return text.mid(word.size() + 1);
  return text;
}

// A driver's name without what names the driver rather than the printer:
// ", hpcups 3.22.10", " Foomatic/hpijs", " - CUPS+Gutenprint v5.3.4",
// ", using brlaser v6", " (recommended)".
QString StripDriverSuffix(const QString &name) {
  qsizetype cut = name.size();
  for (const char *mark : {", ", " - ", " Foomatic/", " (", " CUPS+Gutenprint"}) {
    const qsizetype at = name.indexOf(QLatin1String(mark), 0, Qt::CaseInsensitive);
    if (at > 0 && at < cut) cut = at;
  }
  return name.left(cut);
}

bool IsGeneric(const PrinterModel &m) {
  return m.company.compare(QLatin1String("generic"), Qt::CaseInsensitive) == 0 ||
         m.name.startsWith(QLatin1String("generic "), Qt::CaseInsensitive);
}

// Among drivers that fit alike: one the collection marks recommended, then
// the printer maker's own or a specialised one, then Gutenprint, then
// Foomatic. One that needs a maker's closed plugin comes last: Debian does
// not ship it.
int Preference(const PrinterModel &m) {
  const QString name = m.name.toLower();
  if (name.contains(QLatin1String("proprietary plugin"))) return -1;
  if (name.contains(QLatin1String("(recommended)"))) return 3;
  if (name.contains(QLatin1String("foomatic"))) return 0;
  if (name.contains(QLatin1String("gutenprint"))) return 1;
  return 2;
}

// Page description languages, as bits: what a printer speaks and what a
// driver writes.
enum Language : unsigned {
  kPostScript = 1u << 0,
  kPclXl = 1u << 1,
  kPcl5 = 1u << 2,
  kPcl3 = 1u << 3,
  kZpl = 1u << 4,
  kEpl2 = 1u << 5,
  kEpl1 = 1u << 6,
  kCpcl = 1u << 7,
};
constexpr unsigned kLabelLanguages = kZpl | kEpl2 | kEpl1 | kCpcl;

// Printers spell a language many ways in their command set ("POSTSCRIPT",
// "BR-Script", "PCL 5 Emulation", "PCL5E"): compared upper case without
// blanks and dashes.
unsigned LanguagesOfCommands(const QStringList &commands) {
  unsigned out = 0;
  for (const QString &raw : commands) {
    QString c = raw.toUpper();
    c.remove(QLatin1Char(' '));
    c.remove(QLatin1Char('-'));
    if (c.contains(QLatin1String("POSTSCRIPT")) || c.contains(QLatin1String("SCRIPT")) || c == QLatin1String("PS") ||
        c == QLatin1String("PS2") || c == QLatin1String("PS3") || c == QLatin1String("KPDL"))
      out |= kPostScript;
    else if (c.contains(QLatin1String("PCLXL")) || c == QLatin1String("PCL6") || c == QLatin1String("PXL"))
      out |= kPclXl;
    else if (c.startsWith(QLatin1String("PCL3")))
      out |= kPcl3;
    else if (c.startsWith(QLatin1String("PCL")) && !c.startsWith(QLatin1String("PCLM")))
      out |= kPcl5;
    else if (c.startsWith(QLatin1String("ZPL")))
      out |= kZpl;
    else if (c == QLatin1String("EPL2"))
      out |= kEpl2;
    else if (c == QLatin1String("EPL") || c == QLatin1String("EPL1"))
      out |= kEpl1;
    else if (c == QLatin1String("CPCL"))
      out |= kCpcl;
  }
  return out;
}

// What a driver writes, from the words of its name ("Postscript",
// "PCL 6/PCL XL", "Foomatic/pxlmono", "hpijs-pcl5e", "ZPL") and its own
// device id. Words, not parts of words: "eplaser" is no EPL driver.
unsigned LanguagesOfDriver(const PrinterModel &m) {
  unsigned out = LanguagesOfCommands(ParseDeviceId(m.deviceId).commands);
  const QStringList words = Simplify(m.name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString &w = words[i];
    const QString next = i + 1 < words.size() ? words[i + 1] : QString();
    if (w == QLatin1String("postscript") || w == QLatin1String("postscript1") || w == QLatin1String("ps") ||
        w == QLatin1String("ps2") || w == QLatin1String("ps3") || w == QLatin1String("kpdl"))
      out |= kPostScript;
    else if (w == QLatin1String("pxlmono") || w == QLatin1String("pxlcolor") || w == QLatin1String("pclxl") ||
             w == QLatin1String("pcl6"))
      out |= kPclXl;
    else if (w == QLatin1String("pcl5") || w == QLatin1String("pcl5e") || w == QLatin1String("pcl5c") ||
             w == QLatin1String("ljet4") || w == QLatin1String("ljet4d") || w == QLatin1String("lj4dith") ||
             w == QLatin1String("lj5gray") || w == QLatin1String("cljet5"))
      out |= kPcl5;
    else if (w == QLatin1String("pcl3"))
      out |= kPcl3;
    else if (w == QLatin1String("pcl")) {
      if (next == QLatin1String("6") || next == QLatin1String("xl"))
        out |= kPclXl;
      else if (next == QLatin1String("3"))
        out |= kPcl3;
      else
        out |= kPcl5;  // "PCL 5", "PCL 5e", "PCL Laser"
    } else if (w == QLatin1String("zpl") || w == QLatin1String("zpl2"))
      out |= kZpl;
    else if (w == QLatin1String("epl2"))
      out |= kEpl2;
    else if (w == QLatin1String("epl1") || w == QLatin1String("epl"))
      out |= kEpl1;
    else if (w == QLatin1String("cpcl"))
      out |= kCpcl;
  }
  return out;
}

// How a driver's language suits the printer: -1 the printer does not speak
// it (never a fit), 1 it does, 0 the driver names no language or the
// printer's id lists none.
int LanguageFit(const PrinterModel &m, unsigned printerLanguages) {
  const unsigned driver = LanguagesOfDriver(m);
  if (driver == 0 || printerLanguages == 0) return 0;
  return (driver & printerLanguages) ? 1 : -1;
}

// The spooler's own generic drivers need no program beyond what every
// spooler has; a PostScript Level 1 driver throws away what later levels do.
int GenericPreference(const PrinterModel &m) {
  int p = Preference(m);
  if (m.driverRef.startsWith(QLatin1String("drv:///sample.drv/"))) p += 10;
  if (m.name.contains(QLatin1String("level 1"), Qt::CaseInsensitive)) p -= 10;
  return p;
}

// The best of the candidates by the given preference, -1 when there are none.
template <typename Pref>
int Preferred(const std::vector<PrinterModel> &catalogue, const std::vector<int> &candidates, Pref pref) {
  int best = -1;
  for (int i : candidates)
    if (best < 0 || pref(catalogue[size_t(i)]) > pref(catalogue[size_t(best)])) best = i;
  return best;
}

bool HasDigit(const QString &s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// "m404dn" -> {"m", 404}; {"", -1} when the word does not start with
// letters followed by a number.
std::pair<QString, long> ModelNumber(const QString &word) {
  qsizetype i = 0;
  while (i < word.size() && word[i].isLetter()) ++i;
  qsizetype j = i;
  while (j < word.size() && word[j].isDigit() && j - i < 9) ++j;
  if (j == i) return {QString(), -1};
  return {word.left(i), word.mid(i, j - i).toLong()};
}

// A driver for a range of models ("LaserJet Pro M404-M405") covers a
// printer whose model is the same but for one number within the range
// ("LaserJet Pro M404dn"); one for a model number ("LaserJet 4200") covers
// that number's variants ("LaserJet 4200dtn").
bool InRange(const QStringList &printer, const QStringList &driver) {
  if (!driver.isEmpty() && printer.size() == driver.size()) {
    for (qsizetype i = 0; i + 1 < printer.size(); ++i)
      if (printer[i] != driver[i]) return false;
    const QString &number = driver.last();
    const QString &variant = printer.last();
    if (!number.back().isDigit() || !variant.startsWith(number) || variant.size() == number.size()) return false;
    return std::all_of(variant.begin() + number.size(), variant.end(), [](QChar c) { return c.isLetter(); }) &&
           ModelNumber(number).second >= 0;
  }
  if (driver.size() < 2 || printer.size() != driver.size() - 1) return false;
  for (qsizetype i = 0; i + 1 < printer.size(); ++i)
    if (printer[i] != driver[i]) return false;
  const auto [fromLetters, from] = ModelNumber(driver[driver.size() - 2]);
  const auto [toLetters, to] = ModelNumber(driver.last());
  const auto [letters, number] = ModelNumber(printer.last());
  return from >= 0 && to > from && number >= 0 && fromLetters == toLetters && letters == fromLetters &&
         number >= from && number <= to;
}

// How many of the driver's words lie beyond the printer's model when that
// model, separators ignored, is a run of whole driver words ("et2750" in
// "expression et 2750 ecotank": 2); -1 when it is not.
int ExtraWords(const QString &compactModel, const QStringList &driverWords) {
  for (qsizetype from = 0; from < driverWords.size(); ++from) {
    QString run;
    for (qsizetype to = from; to < driverWords.size() && run.size() < compactModel.size(); ++to) {
      run += driverWords[to];
      if (run == compactModel) return int(driverWords.size() - (to - from + 1));
    }
  }
  return -1;
}

// Multifunction and colour models report their variant letters and then
// family words ("cx310dn color mfp"); a driver may be named for the base
// model alone ("cx310"). The base, separators dropped; empty when the model
// is not of that form.
QString CompactBaseModel(const QStringList &words) {
  qsizetype numbered = -1;
  for (qsizetype i = 0; i < words.size(); ++i)
    if (HasDigit(words[i])) numbered = i;
  if (numbered < 0 || numbered + 1 == words.size()) return {};
  const QString &word = words[numbered];
  const auto [letters, number] = ModelNumber(word);
  if (number < 0) return {};
  qsizetype end = letters.size();
  while (end < word.size() && word[end].isDigit()) ++end;
  if (end == word.size() || !std::all_of(word.begin() + end, word.end(), [](QChar c) { return c.isLetter(); }))
    return {};
  QString base;
  for (qsizetype i = 0; i < numbered; ++i) base += words[i];
  return base + word.left(end);
}

}  // namespace

QString NormalizeMake(const QString &make) {
  static const std::pair<const char *, const char *> aliases[] = {
      {"hewlett packard", "hp"}, {"okidata", "oki"},       {"kyocera mita", "kyocera"}, {"konica minolta", "minolta"},
      {"fuji xerox", "xerox"},   {"seiko epson", "epson"}, {"fujifilm", "fuji"}};
  // Words of a company's legal name that the printers' ids may leave out.
  static const QStringList suffixes = {"inc",        "corp",         "corporation",   "co",       "ltd",      "limited",
                                       "industries", "technologies", "international", "data",     "gmbh",     "ag",
                                       "llc",        "plc",          "electronics",   "business", "solutions"};
  QString m = Simplify(make);
  for (bool cut = true; cut;) {
    cut = false;
    for (const QString &suffix : suffixes) {
      if (m.endsWith(QLatin1Char(' ') + suffix)) {
        m.chop(suffix.size() + 1);
        cut = true;
      }
    }
  }
  for (const auto &[from, to] : aliases)
    if (m == QLatin1String(from)) return QString::fromLatin1(to);
  return m;
}

QString NormalizeModel(const QString &model, const QString &make) {
  // Version numbers ("1.2.3") name the driver, not the printer.
  QString text = StripDriverSuffix(model);
  for (qsizetype i = 0; i < text.size();) {
    if (!text[i].isDigit() || (i > 0 && text[i - 1].isLetterOrNumber())) {
      ++i;
      continue;
    }
    qsizetype j = i, dots = 0;
    while (j < text.size() &&
           (text[j].isDigit() || (text[j] == QLatin1Char('.') && j + 1 < text.size() && text[j + 1].isDigit()))) {
      if (text[j] == QLatin1Char('.')) ++dots;
      ++j;
    }
    if (dots > 0)
      text.remove(i, j - i);
    else
      i = j;
  }
  QString m = Simplify(text);
  m = DropLeading(m, NormalizeMake(make));
  // Drivers often spell the maker out while the id abbreviates it.
  for (const QString &word : {QStringLiteral("hewlett packard"), QStringLiteral("hp")}) m = DropLeading(m, word);
  // Words that name the driver or its language rather than the printer:
  // "series", "cups", "pcl 6", "pcl xl", "postscript"...
  static const QStringList driverWords = {"series", "cups", "foomatic", "postscript", "ps",   "pdf",  "pxl",
                                          "driver", "pcl3", "pcl4",     "pcl5",       "pcl6", "pclxl"};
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

DriverRecommendation RecommendDriver(const std::vector<PrinterModel> &catalogue, const QString &printerModel,
                                     const QString &ieee1284, const QStringList &spoolerMatches) {
  const int n = int(catalogue.size());
  const DeviceId id = ParseDeviceId(ieee1284);
  const unsigned speaks = LanguagesOfCommands(id.commands);
  // Exact fits that write a language the printer speaks come before those
  // whose language is unknown; a driver for a language it does not speak
  // is no fit at all.
  auto exactPref = [speaks](const PrinterModel &m) { return LanguageFit(m, speaks) * 100 + Preference(m); };

  std::vector<int> named;
  for (int i = 0; i < n; ++i)
    if (catalogue[size_t(i)].name == printerModel && LanguageFit(catalogue[size_t(i)], speaks) >= 0) named.push_back(i);
  if (!named.empty()) return {Preferred(catalogue, named, exactPref), DriverFit::Exact};

  const QString make = NormalizeMake(id.manufacturer);
  const QString model = NormalizeModel(id.model.isEmpty() ? printerModel : id.model, make);
  const QString compactModel = Compact(model);
  const QStringList modelWords = model.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString compactBase = CompactBaseModel(modelWords);
  // The spooler's own match on the device id names the same maker and model.
  const QSet<QString> spoolerSame(spoolerMatches.begin(), spoolerMatches.end());

  if (!make.isEmpty() && !model.isEmpty()) {
    std::vector<int> same;
    // "MG3600" may be a run of words of "PIXMA MG3600"; a short or
    // digit-less name would be found in too many others.
    const bool familyMatchable = compactModel.size() >= 4 && HasDigit(compactModel);
    int family = -1, familyExtra = 0;
    int range = -1;
    int series = -1;
    qsizetype seriesLen = 0;
    int base = -1;
    for (int i = 0; i < n; ++i) {
      const PrinterModel &m = catalogue[size_t(i)];
      if (!spoolerSame.isEmpty() && spoolerSame.contains(m.driverRef) && !IsGeneric(m) && LanguageFit(m, speaks) >= 0) {
        same.push_back(i);
        continue;
      }
      const DeviceId dId = ParseDeviceId(m.deviceId);
      // The maker first: most drivers are another maker's, and their
      // models need not be looked at.
      const QString dMake = NormalizeMake(dId.manufacturer.isEmpty() ? m.company : dId.manufacturer);
      if (dMake != make) continue;
      const QString dModel = NormalizeModel(dId.model.isEmpty() ? m.name : dId.model, dMake);
      if (dModel.isEmpty() || LanguageFit(m, speaks) < 0) continue;
      const QString compactDriver = Compact(dModel);
      if (compactDriver == compactModel) {
        same.push_back(i);
        continue;
      }
      if (!compactBase.isEmpty() && compactDriver == compactBase) {
        if (base < 0 || exactPref(m) > exactPref(catalogue[size_t(base)])) base = i;
        continue;
      }
      const QStringList driverWords = dModel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (familyMatchable) {
        // The driver names the family or the edition too ("Expression
        // ET-2750 EcoTank" for "ET-2750"): the fewest extra words win.
        const int extra = ExtraWords(compactModel, driverWords);
        if (extra > 0 && (family < 0 || extra < familyExtra ||
                          (extra == familyExtra && exactPref(m) > exactPref(catalogue[size_t(family)])))) {
          family = i;
          familyExtra = extra;
          continue;
        }
      }
      if (InRange(modelWords, driverWords)) {
        if (range < 0 || exactPref(m) > exactPref(catalogue[size_t(range)])) range = i;
      } else if (HasDigit(dModel) && model.startsWith(dModel + QLatin1Char(' ')) &&
                 (dModel.size() > seriesLen ||
                  (dModel.size() == seriesLen && exactPref(m) > exactPref(catalogue[size_t(series)])))) {
        // A series the model belongs to ("MG3600" for "MG3600 a"): the
        // longest, most specific one. It must name a model number: "HP
        // LaserJet" is not the series of every LaserJet.
        series = i;
        seriesLen = dModel.size();
      }
    }
    if (!same.empty()) return {Preferred(catalogue, same, exactPref), DriverFit::Exact};
    if (family >= 0) return {family, DriverFit::Close};
    if (range >= 0) return {range, DriverFit::Close};
    if (series >= 0) return {series, DriverFit::Close};
    if (base >= 0) return {base, DriverFit::Close};
  }

  // A generic driver for the richest language the printer speaks; label
  // languages go to the label drivers of their maker.
  static const unsigned kOrder[] = {kPostScript, kPclXl, kPcl5, kPcl3, kZpl, kEpl2, kEpl1, kCpcl};
  for (const unsigned language : kOrder) {
    if (!(speaks & language)) continue;
    std::vector<int> fits;
    for (int i = 0; i < n; ++i) {
      const PrinterModel &m = catalogue[size_t(i)];
      const bool kind =
          (language & kLabelLanguages) ? m.name.contains(QLatin1String("label"), Qt::CaseInsensitive) : IsGeneric(m);
      if (kind && (LanguagesOfDriver(m) & language)) fits.push_back(i);
    }
    if (!fits.empty()) return {Preferred(catalogue, fits, GenericPreference), DriverFit::Generic};
  }
  return {};
}

QString DriverFitText(DriverFit fit) {
  switch (fit) {
    case DriverFit::Exact:
      return QStringLiteral("exact");
    case DriverFit::Close:
      return QStringLiteral("close");
    case DriverFit::Generic:
      return QStringLiteral("generic");
    case DriverFit::None:
      break;
  }
  return QStringLiteral("none");
}
