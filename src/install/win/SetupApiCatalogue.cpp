/*
 * Reads printer models from a Windows INF file through the set-up library and appends them to a
 * ModelList. The file must open as a Win4 INF whose [Version] Class is exactly "Printer". Each
 * [Manufacturer] line names a company and its models section, and each line there gives a model
 * name and its hardware ids, which become a PrinterModel. InfHandle closes the file on every
 * return. A failure is written into an InfError, marked notADriver when the file is no printer
 * INF.
 */
#include <windows.h>
// setupapi.h needs windows.h first.
#include <setupapi.h>

#include <QCoreApplication>
#include <vector>

#include "install/SetupApiCatalogue.h"
#include "util/TextConvert.h"

namespace install {
namespace {

// Gives tr() in the PrinterCatalogue context to the messages of this file.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterCatalogue)
};

// The set-up library's longest string, its terminating zero included.
constexpr DWORD kRoom = MAX_INF_STRING_LENGTH + 1;

// Returns the system's message for code, trimmed of its line end, or "error N" when there is none.
// FormatMessage allocates the buffer, and LocalFree releases it.
QString SystemText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString out = n ? QString::fromWCharArray(text, int(n)).trimmed() : QStringLiteral("error %1").arg(code);
  if (text) ::LocalFree(text);
  return out;
}

// Field index of the line (0: its key); nothing when the line has none.
std::optional<QString> Field(INFCONTEXT& line, DWORD index) {
  // A field longer than kRoom makes the call fail, as a field past the line's end does; both give
  // nullopt.
  std::vector<wchar_t> room(kRoom);
  DWORD needed = 0;
  if (!::SetupGetStringFieldW(&line, index, room.data(), kRoom, &needed)) return std::nullopt;
  return QString::fromWCharArray(room.data());
}

// The fields after "=" joined by ",", as the set-up library gives them.
std::optional<QString> LineText(INFCONTEXT& line) {
  std::vector<wchar_t> room(kRoom);
  DWORD needed = 0;
  // For a line such as ACME=ACME,NTamd64 the text is "ACME,NTamd64".
  if (!::SetupGetLineTextW(&line, nullptr, nullptr, nullptr, room.data(), kRoom, &needed)) return std::nullopt;
  return QString::fromWCharArray(room.data());
}

// Keeps at most kModelTextMax UTF-16 units. When the last kept unit is a high surrogate, it is
// dropped as well, so no half character remains.
QString Cut(const QString& text) {
  qsizetype n = std::min<qsizetype>(text.size(), kModelTextMax);
  if (n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

class InfHandle {
 public:
  // On failure the library gives INVALID_HANDLE_VALUE and writes the faulty line into errorLine.
  explicit InfHandle(const QString& path, UINT* errorLine)
      : h_(::SetupOpenInfFileW(reinterpret_cast<const wchar_t*>(path.utf16()), nullptr, INF_STYLE_WIN4, errorLine)) {}
  ~InfHandle() {
    if (h_ != INVALID_HANDLE_VALUE) ::SetupCloseInfFile(h_);
  }
  InfHandle(const InfHandle&) = delete;
  InfHandle& operator=(const InfHandle&) = delete;
  HINF get() const { return h_; }

 private:
  HINF h_;
};

}  // namespace

bool LoadDriverFileThroughSetupApi(const QString& filename, ModelList& list, InfError* error) {
  InfError scratch;
  // scratch lets fail write its record even when the caller passes no InfError.
  InfError& err = error ? *error : scratch;
  // Records file, line, reason and the notADriver flag, then returns false, so each check is a
  // single return.
  auto fail = [&](int line, const QString& why, bool notADriver = false) {
    err = InfError{filename, line, why, notADriver};
    return false;
  };
  UINT errorLine = 0;
  const InfHandle inf(filename, &errorLine);
  if (inf.get() == INVALID_HANDLE_VALUE) return fail(int(errorLine), SystemText(::GetLastError()));
  INFCONTEXT line{};
  if (!::SetupFindFirstLineW(inf.get(), L"Version", L"Class", &line))
    return fail(0, Tr::tr("no Class in [Version]"), true);
  // The comparison is exact and case-sensitive, so a Class of "printer" is refused as not a
  // driver.
  if (LineText(line).value_or(QString()) != QLatin1String("Printer"))
    return fail(int(line.Line) + 1, Tr::tr("class is not \"Printer\""), true);

  std::vector<PrinterModel> found;
  // The destructor moves found into list on every return. Models read before a failing line are
  // therefore still added.
  struct AppendOnExit {
    ModelList& list;
    std::vector<PrinterModel>& found;
    ~AppendOnExit() { list.AppendAll(std::move(found)); }
  } appendOnExit{list, found};
  const LONG makers = ::SetupGetLineCountW(inf.get(), L"Manufacturer");
  // The count is -1 when the section is missing. An empty section runs no pass, and the file
  // succeeds with no models.
  if (makers < 0) return fail(0, Tr::tr("no [Manufacturer] section"), true);
  for (LONG i = 0; i < makers; ++i) {
    INFCONTEXT maker{};
    if (!::SetupGetLineByIndexW(inf.get(), L"Manufacturer", DWORD(i), &maker) || !Field(maker, 0))
      return fail(0, Tr::tr("manufacturer name cannot be read"));
    const std::optional<QString> value = LineText(maker);
    if (!value) return fail(int(maker.Line) + 1, Tr::tr("manufacturer line too long"));
    // The first piece is the company, and only the last decoration is used: "ACME,NTamd64" names
    // the section "ACME.NTamd64".
    const QStringList pieces = util::StrToList(*value, QStringLiteral(","));
    const QString company = pieces.front();
    const QString models = pieces.size() > 1 ? company + QLatin1Char('.') + pieces.back() : company;
    const std::wstring modelsKey = models.toStdWString();
    const LONG count = ::SetupGetLineCountW(inf.get(), modelsKey.c_str());
    // A models section that is missing (-1) or empty (0) fails the whole file, with the section's
    // name in the message.
    if (count <= 0)
      return fail(int(maker.Line) + 1,
                  Tr::tr("models section [%1] %2").arg(models, count < 0 ? Tr::tr("missing") : Tr::tr("empty")));
    for (LONG j = 0; j < count; ++j) {
      INFCONTEXT modelLine{};
      std::optional<QString> model;
      if (::SetupGetLineByIndexW(inf.get(), modelsKey.c_str(), DWORD(j), &modelLine)) model = Field(modelLine, 0);
      if (!model) return fail(int(modelLine.Line) + 1, Tr::tr("model name cannot be read"));
      // A name containing "{" is skipped silently, not reported.
      if (model->contains(QLatin1Char('{'))) continue;
      PrinterModel& entry = found.emplace_back();
      entry.driverRef = filename;
      entry.name = entry.displayName = Cut(*model);
      entry.company = Cut(company);
      QStringList hardwareIds;
      constexpr DWORD kIdsRead = 16;
      // Field 1 of a models line is its install section, and hardware ids start at field 2. At
      // most 16 ids are read, and reading stops at the first missing one.
      for (DWORD f = 2; f < 2 + kIdsRead; ++f) {
        const std::optional<QString> id = Field(modelLine, f);
        if (!id) break;
        hardwareIds << *id;
      }
      entry.deviceId = DeviceIdOfInfModel(entry.company, entry.name, hardwareIds);
      entry.source = DriverSource::InfFile;
    }
  }
  // The result is true even when every model was skipped and nothing was found.
  return true;
}

}  // namespace install
