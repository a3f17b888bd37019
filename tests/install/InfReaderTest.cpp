// The INF reader and the catalogue loader, on small INF files written here.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QDir>
#include <QFile>
#include <string>

#include "ChildProcess.h"
#include "InfCorpus.h"
#include "install/PrinterCatalogue.h"
#include "install/inf/InfFile.h"

using install::InfError;
using install::InfFile;
using testsupport::Utf16;

namespace {

// Makes any missing folders first, so nested paths such as drivers/sub/deeper work. The QFile
// closes when it goes out of scope at return, so the bytes are on disk before the caller opens the
// path. A failed open counts as a test failure, but the path is still returned.
QString WriteFile(const testsupport::TempDir& dir, const std::string& name, const QByteArray& bytes) {
  const QString path = QString::fromStdString(dir.File(name));
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// Appended to texts that lack a Signature so the parser takes them. It has no Class line, so a
// catalogue load would not accept it alone.
const QByteArray kVersion = "[Version]\nSignature=\"$Windows NT$\"\n";

// Swaps the two bytes of each unit of Utf16's output. Utf16 always gives an even length, so every
// byte gets a partner.
QByteArray Utf16Be(const QByteArray& utf8) {
  QByteArray out = Utf16(utf8);
  for (qsizetype i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

// Each line of a section as "field0 = line text".
std::string Dump(const InfFile& inf, const std::string& section) {
  std::string out;
  // LineCount gives -1 for an unknown section, so the loop adds nothing and the dump is empty.
  for (int i = 0; i < inf.LineCount(section); ++i) {
    const InfFile::Line* l = inf.LineAt(section, i);
    // A line of several fields has no key, so Field 0 is empty and shows as "?".
    out += inf.Field(*l, 0).value_or("?") + " = " + inf.LineText(*l) + "\n";
  }
  return out;
}

// Leaves out driverRef and deviceId, so the corpus expectations do not depend on the temporary
// path or on hardware ids.
std::string Entries(const ModelList& list) {
  std::string out;
  for (const PrinterModel& m : list.Snapshot()) out += (m.company + QLatin1Char('|') + m.name).toStdString() + "\n";
  return out;
}

}  // namespace

TEST(InfReader, LinesFieldsQuotesCommentsContinuationAndStrings) {
  struct Case {
    const char* what;
    QByteArray text;
    const char* section;
    const char* expected;
  };
  // Each case gives the file text, the section to dump and the expected dump, in Dump's "field0 =
  // line text" form.
  const Case cases[] = {
      {"fields trimmed", "[S]\nk = a , b ,c\n", "S", "k = a,b,c\n"},
      {"quotes keep commas, blanks and doubled quotes", "[S]\nk = \"a, b\", \"x \"\"y\"\"\" , \" z \"\n", "S",
       "k = a, b,x \"y\", z \n"},
      {"comments", "; top\n[S] ; header comment\nk = v ; note\n ; only a comment\nq = \"v;x\"\n", "S",
       "k = v\nq = v;x\n"},
      {"continued line", "[S]\nk = a, \\\n   b \\ \n , c\nnext = 1\n", "S", "k = a,b,c\nnext = 1\n"},
      {"a continued line joins without the blanks around the break", "[S]\nk = Acme \\\n  Cont\n", "S",
       "k = AcmeCont\n"},
      {"%name% inside quotes, %% as one percent sign",
       "[Strings]\nM1 = \"Acme L80\"\n[S]\nk = \"%M1%\", \"Acme 100%% Duty\"\n", "S", "k = Acme L80,Acme 100% Duty\n"},
      {"a quote left open ends with its line", "[S]\nk = \"open, still\nnext = 1\n", "S",
       "k = open, still\nnext = 1\n"},
      {"NUL inside quotes reads as a blank, 0x1A ends the file",
       kVersion + QByteArray("[S]\nk = \"a\0b\"\n\x1A[T]\0\nx=1\n", 24), "S", "k = a b\n"},
      {"string substitution, %% and unknown names",
       "[Strings]\nMfg = \"Acme Corp\"\n[S]\n%Mfg% = %mfg%.NTamd64, 100%%, %nothere%, \"50%\"\n", "S",
       "Acme Corp = Acme Corp.NTamd64,100%,%nothere%,50%\n"},
      {"a line of one field is its own key; of several fields, it has none", "[S]\nfoo\nfoo, bar\n", "S",
       "foo = foo\n? = foo,bar\n"},
      {"empty value and quoted key", "[S]\nk =\n\"a=b\" = c\n", "S", "k = \na=b = c\n"},
      {"section names ignore case; repeats merge; blanks inside the brackets are part of the name",
       "[s]\na=1\n[Other]\nx=y\n[S]\nb=2\n[ S ]\nc=3\n[S ]\nd=4\n", "S", "a = 1\nb = 2\n"},
      {"CRLF line ends", "[S]\r\nk = v\r\n", "S", "k = v\n"},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k = v\n"},
      {"UTF-16LE with byte order mark", QByteArray("\xFF\xFE", 2) + Utf16(kVersion + "[S]\nk=v"), "S", "k = v\n"},
      {"UTF-16LE without byte order mark", Utf16(kVersion + "[S]\nk=\xC3\xA9t\xC3\xA9"), "S",
       "k = \xC3\xA9t\xC3\xA9\n"},
      {"UTF-16BE with byte order mark", QByteArray("\xFE\xFF", 2) + Utf16Be(kVersion + "[S]\nk=v"), "S", "k = v\n"},
      // Files Windows refuses as corrupt are read all the same.
      {"UTF-16 of an odd length", QByteArray("\xFF\xFE", 2) + Utf16(kVersion + "[S]\nk=v\n") + "x", "S", "k = v\n"},
      {"U+FEFF inside UTF-16 text", QByteArray("\xFF\xFE", 2) + Utf16(kVersion + "[S]\nk=\xEF\xBB\xBFv\n"), "S",
       "k = \xEF\xBB\xBFv\n"},
      {"UTF-8 with byte order mark: one bad byte spoils only itself", "\xEF\xBB\xBF[S]\nk = caf\xC3\xA9 \xFF\n", "S",
       "k = caf\xC3\xA9 \xEF\xBF\xBD\n"},
      {"LF-CR line ends", "[Version]\n\rSignature=\"$Windows NT$\"\n\r[S]\n\rk = v\n\r", "S", "k = v\n"},
      {"a comment ending in \\ after a quoted value continues nothing", "[A]\nk = \"v\" ; note \\\n[S]\nm = 1\n", "S",
       "m = 1\n"},
      {"a quote left open and ending in \\ continues nothing", "[A]\nk = \"open \\\n[S]\nm = 1\n", "S", "m = 1\n"},
      {"\\\\ before the line end goes as a whole", "[S]\nk = a\\\\\n  b\n", "S", "k = ab\n"},
      {"\\ and a comment join the next line", "[A]\nk = a \\ ; note\n[S]\nm = 1\n", "A", "k = a[S]\nm = 1\n"},
      {"\\ and a tab before = keep the tab; a blank goes", "[S]\nk\\\t= v\nj\\  = w\n", "S", "k\\\t = v\nj\\ = w\n"},
      {"%% inside a [Strings] value stays %%", "[Strings]\nP = \"100%% Duty\"\n[S]\nk = %P%, 5%%\n", "S",
       "k = 100%% Duty,5%\n"},
      {"a [Strings] line without = names itself", "[Strings]\n\"Acme Corp\"\n[S]\nk = %acme corp%\n", "S",
       "k = Acme Corp\n"},
      {"no-break spaces of narrow text are blanks", "[S]\nk =\xA0\xA0v\xA0w\xA0\n", "S", "k = v\xA0w\n"},
      {"no-break spaces of UTF-8 text are blanks, a trailing \xC3\xA0 is not",
       "[S]\nk = \xC2\xA0v\xC2\xA0w\xE2\x80\x8A, \xE3\x80\x80voil\xC3\xA0\n", "S", "k = v\xC2\xA0w,voil\xC3\xA0\n"},
      {"a stray line before the first section of a file with [Strings]", "stray\n[S]\nk = v\n[Strings]\n", "S",
       "k = v\n"},
  };
  for (const Case& c : cases) {
    InfFile inf;
    InfError err;
    // Every file needs its Signature; where it stands does not matter.
    const bool hasVersion =
        c.text.contains("Signature") || c.text.contains(Utf16("Signature")) || c.text.contains(Utf16Be("Signature"));
    // The search tries the narrow, UTF-16LE and UTF-16BE spellings because the narrow bytes of
    // Signature never appear in a wide file. Only a text with none of the three gets kVersion
    // appended, after a newline.
    const QByteArray text = hasVersion ? c.text : c.text + "\n" + kVersion;
    // ASSERT ends the whole test at the first case the parser refuses, before that case's dump is
    // compared.
    ASSERT_TRUE(inf.Parse(text, QStringLiteral("t.inf"), &err)) << c.what << ": " << err.ToString().toStdString();
    EXPECT_EQ(Dump(inf, c.section), c.expected) << c.what;
  }
  InfFile inf;
  // kVersion comes after [S] here, so its lines belong to [Version] and [S] stays empty, the same
  // as [Empty].
  ASSERT_TRUE(inf.Parse("[Empty]\n[S]\n" + kVersion, QStringLiteral("t.inf"), nullptr));
  EXPECT_EQ(inf.LineCount("Empty"), 0);
  // An empty section exists with 0 lines; a section that never appears gives -1.
  EXPECT_EQ(inf.LineCount("Missing"), -1);
}

// The limit is counted in UTF-16 units, not bytes or characters. The narrow value shows the plain
// cut, and the wide value mixes one-unit and two-unit characters.
TEST(InfReader, FieldsAreCutTo511Characters) {
  const std::string narrow(600, 'x'), wide = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "\xC3\xA9\xF0\x9F\x96\xA8";  // e acute (one unit), a printer (two)
    return s;
  }();
  InfFile inf;
  InfError err;
  // Fields 0 and 1 are the key and value of [S]'s line, and field 2 is the quoted wide text. [T]'s
  // only line is two substitutions of k written side by side.
  ASSERT_TRUE(inf.Parse(kVersion + QByteArray::fromStdString("[S]\n" + narrow + " = " + narrow + ", \"" + wide +
                                                             "\"\n[Strings]\nk = \"" + narrow + "\"\n[T]\n%k%%k%\n"),
                        QStringLiteral("t.inf"), &err))
      << err.ToString().toStdString();
  const InfFile::Line* line = inf.LineAt("S", 0);
  ASSERT_TRUE(line);
  // 600 narrow characters keep their first 511, for the key and for the value alike.
  EXPECT_EQ(inf.Field(*line, 0), narrow.substr(0, 511));
  EXPECT_EQ(inf.Field(*line, 1), narrow.substr(0, 511));
  // 170 pairs of one and two units make 510; the next character fits, the printer after it would not.
  EXPECT_EQ(inf.Field(*line, 2), wide.substr(0, 170 * 6 + 2));
  // Substitution comes after the cut: each value was cut once.
  EXPECT_EQ(inf.Field(*inf.LineAt("T", 0), 0), narrow.substr(0, 511) + narrow.substr(0, 511));
}

// Only the first field of Signature is judged. Trailing fields are ignored, the quotes are
// optional, and the upper-case $WINDOWS 95$ is accepted too.
TEST(InfReader, SignatureIsItsFirstField) {
  for (const char* signature : {"$Chicago$,", "\"$Windows NT$\", extra", "$WINDOWS 95$"}) {
    InfFile inf;
    InfError err;
    EXPECT_TRUE(inf.Parse(QByteArray("[Version]\nSignature=") + signature + "\n", QStringLiteral("t.inf"), &err))
        << signature << ": " << err.ToString().toStdString();
  }
}

TEST(InfReader, NarrowTextIsWindows1252UnlessItIsUtf8) {
  // \x99 and \x80 become the trade mark and euro signs as Windows-1252 maps them. A lone \xe9 byte
  // is not valid UTF-8, so this whole string is read as 1252.
  EXPECT_EQ(install::InfText("Acme\x99 \x80 5 \xe9t\xe9"), QString::fromUtf8("Acme\u2122 \u20ac 5 \u00e9t\u00e9"));
  // A valid UTF-8 sequence is read as one character, not as two 1252 characters.
  EXPECT_EQ(install::InfText("caf\xc3\xa9"), QString::fromUtf8("caf\u00e9"));
}

TEST(InfReader, BrokenFilesSayWhyWithFileAndLine) {
  struct Case {
    const char* what;
    QByteArray text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"unclosed section header", "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer\n", 4,
       "without \"]\""},
      {"text before the first section header", "; fine\n\nClass=Printer\n[Version]\nSignature=\"$Chicago$\"\n", 3,
       "text before the first section header"},
      {"a section name of 256 characters", kVersion + "[" + QByteArray(256, 'n') + "]\n", 3, "longer than 255"},
      {"a section name of 256 characters in UTF-16",
       QByteArray("\xFF\xFE", 2) + Utf16(kVersion + "[" + QByteArray(256, 'n') + "]\n"), 3, "longer than 255"},
      {"no Signature", "[Version]\nClass=Printer\n", 0, "no Signature in [Version]"},
      {"no [Version] at all", "[Manufacturer]\nA=A\n", 0, "no [Version] section"},
      {"[ Version] is not [Version]", "[ Version]\nSignature=\"$Chicago$\"\n", 0, "no [Version] section"},
      {"a Signature of another kind", "[Version]\nSignature=\"$Other$\"\n", 0, "unknown Signature \"$Other$\""},
      {"a Signature whose first field is empty", "[Version]\nSignature=,$Chicago$\n", 0, "unknown Signature \"\""},
      // Windows refuses the whole file for a NUL outside quotes or in UTF-16.
      {"a NUL byte outside quotes", kVersion + QByteArray("[S]\nkk=\0v\n", 10), 4, "NUL character outside quoted text"},
      {"a NUL byte in a comment", kVersion + QByteArray("[S]\nk=\"v\" ; \"\0\"\n", 16), 4,
       "NUL character outside quoted text"},
      {"a NUL byte after a quote its line left open", kVersion + QByteArray("[S]\nk=\"v\nj=\0\n", 13), 5,
       "NUL character outside quoted text"},
      {"a NUL character in quoted UTF-16 text",
       QByteArray("\xFF\xFE", 2) + Utf16(kVersion + "[S]\nk=\"a") + QByteArray(2, '\0') + Utf16("b\"\n"), 4,
       "NUL character in UTF-16 text"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    const QString path = WriteFile(dir, "broken.inf", c.text);
    InfFile inf;
    InfError err;
    // Open reads the file from disk, unlike Parse, which is why the path reaches the error.
    EXPECT_FALSE(inf.Open(path, &err)) << c.what;
    EXPECT_EQ(err.file, path) << c.what;
    EXPECT_EQ(err.line, c.line) << c.what << ": " << err.ToString().toStdString();
    EXPECT_TRUE(err.message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << err.ToString().toStdString();
    ModelList list;
    // The catalogue loader must refuse the same files. It is called here without the error
    // pointer.
    EXPECT_FALSE(install::LoadDriverFile(path, list)) << c.what;
  }
  // A long name of characters that take more than a byte is not too long.
  QByteArray wide;
  // 255 é characters make 510 UTF-8 bytes but only 255 characters. That is exactly at the limit,
  // so the limit counts characters rather than bytes.
  for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";
  InfFile inf;
  InfError err;
  EXPECT_TRUE(inf.Parse(kVersion + "[" + wide + "]\nk=v\n", QStringLiteral("t.inf"), &err))
      << err.ToString().toStdString();
  // LineCount takes the section name as UTF-8 text and finds the wide-named section with its one
  // line.
  EXPECT_EQ(inf.LineCount(wide.toStdString()), 1);
  EXPECT_FALSE(inf.Open(QString::fromStdString(dir.File("missing.inf")), &err));
  EXPECT_EQ(err.line, 0);
}

// Runs the shared corpus through the loader on disk. Entries are compared even when the load
// fails, because models read before the fault stay in the list.
TEST(DriverCatalogue, LoadsPrinterModelsByTheRules) {
  const std::vector<testsupport::CatalogueCase>& cases = testsupport::CatalogueCorpus();
  testsupport::TempDir dir;
  for (const testsupport::CatalogueCase& c : cases) {
    const QString path = WriteFile(dir, "case.inf", c.text);
    ModelList list;
    InfError err;
    EXPECT_EQ(install::LoadDriverFile(path, list, &err), c.result) << c.what;
    EXPECT_EQ(Entries(list), c.entries) << c.what;
    if (!c.result) {
      EXPECT_EQ(err.file, path) << c.what;
      EXPECT_TRUE(err.message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << err.ToString().toStdString();
    }
    // Every model read from an INF points back to its file, shows its name unchanged, is not
    // marked installed and is sourced from the INF.
    for (const PrinterModel& m : list.Snapshot()) {
      EXPECT_EQ(m.driverRef, path) << c.what;
      EXPECT_EQ(m.displayName, m.name) << c.what;
      EXPECT_FALSE(m.driverInstalled);
      EXPECT_EQ(m.source, DriverSource::InfFile);
    }
  }
}

TEST(DriverCatalogue, ViewsAndFolderLoad) {
  testsupport::TempDir dir;
  const std::string head = "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\n";
  const QString a = WriteFile(dir, "drivers/a.inf",
                              QByteArray::fromStdString(head + "Acme=Acme\nZed=Zed\n[Acme]\nP1=1\nP2=2\n[Zed]\nZ=1\n"));
  // The capital .INF suffix and the folder two levels down show that subfolders are searched and
  // that the suffix's case does not matter.
  const QString b = WriteFile(dir, "drivers/sub/deeper/b.INF",
                              QByteArray::fromStdString(head + "acme=acme\nAcme=Acme\n"
                                                               "[acme]\nP1=1\n"));
  // Class=Image: it gives no models and is not reported.
  WriteFile(dir, "drivers/sub/camera.inf", "[Version]\nSignature=\"$Windows NT$\"\nClass=Image\n");
  const QString broken = WriteFile(dir, "drivers/broken.inf", "[Version\n");
  // INF text under a .txt name is not read. Any model from it would land in fromPpd and break that
  // count.
  WriteFile(dir, "drivers/readme.txt", "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n");
  const QString ppd = WriteFile(dir, "drivers/sub/label.ppd",
                                "*PPD-Adobe: \"4.3\"\n*Manufacturer: \"Acme\"\n*ModelName: \"Acme L80\"\n"
                                "*NickName: \"Acme Label 80, 1.0\"\n*1284DeviceID: \"MFG:Acme;MDL:L80;CMD:ZPL;\"\n");
  // Only the suffix is a PPD's: it adds no model and no error.
  WriteFile(dir, "drivers/not-really.ppd", "hello\n");
#ifndef _WIN32
  // Named pipes with a driver's name: opening one for reading would wait for
  // a writer for ever.
  for (const char* fifo : {"drivers/pipe.inf", "drivers/sub/pipe.ppd"}) {
    // The assert stops the test if a pipe cannot be made, since the folder load would then prove
    // nothing about pipes.
    ASSERT_EQ(::mkfifo(dir.File(fifo).c_str(), 0600), 0) << fifo;
  }
#endif

  ModelList list;
  std::vector<QString> errors;
  // The callback only collects the file of each reported error. The loader goes on after a fault,
  // since the other files' models still arrive whatever order the folder gives.
  install::LoadDriverFilesFromFolder(QString::fromStdString(dir.File("drivers")), list,
                                     [&](const InfError& e) { errors.push_back(e.file); });
  // Only the malformed file is worth a word; other classes and non-PPDs are not.
  EXPECT_EQ(errors, std::vector<QString>{broken});

  // The order of files is the file system's; compare per file.
  std::vector<PrinterModel> fromA, fromB, fromPpd;
  // Any model not from a or b counts as from the PPD, so a model from any other file would show up
  // as a wrong fromPpd size.
  for (const PrinterModel& m : list.Snapshot())
    (m.driverRef == a ? fromA : m.driverRef == b ? fromB : fromPpd).push_back(m);
  // a gives P1 and P2 under Acme and Z under Zed.
  ASSERT_EQ(fromA.size(), 3u);
  ASSERT_EQ(fromB.size(), 2u);  // section names ignore case: both makers read [acme]
  ASSERT_EQ(fromPpd.size(), 1u);
  EXPECT_EQ(fromPpd[0].driverRef, ppd);
  EXPECT_EQ(fromPpd[0].name, QStringLiteral("Acme Label 80, 1.0"));
  EXPECT_EQ(fromPpd[0].company, QStringLiteral("Acme"));
  EXPECT_EQ(fromPpd[0].deviceId, QStringLiteral("MFG:Acme;MDL:L80;CMD:ZPL;"));
  EXPECT_EQ(fromPpd[0].source, DriverSource::PpdFile);

  // Views: a catalogue of a, then b (both define P1).
  ModelList two;
  // b is loaded without checking its result, and its models are added after a's in the same list.
  ASSERT_TRUE(install::LoadDriverFile(a, two));
  install::LoadDriverFile(b, two);
  // Manufacturers come from the models' companies: Acme and Zed from a, then acme from b's first
  // maker line. b's second maker, Acme, is already listed.
  EXPECT_EQ(two.Manufacturers(), (QStringList{"Acme", "Zed", "acme"}));  // case-sensitive, first appearance
  std::vector<QString> acme;
  for (const PrinterModel& m : two.ModelsOf(QStringLiteral("Acme"))) acme.push_back(m.name);
  EXPECT_EQ(acme, (std::vector<QString>{"P1", "P2", "P1"}));  // b's second line is "Acme" too
  ASSERT_TRUE(two.FindByName(QStringLiteral("P1")));
  // Two models are named P1, and FindByName gives a's, the one added first.
  EXPECT_EQ(two.FindByName(QStringLiteral("P1"))->driverRef, a);
  // Name lookup is case-sensitive.
  EXPECT_FALSE(two.FindByName(QStringLiteral("p1")));
  two.Clear();
  EXPECT_EQ(two.Count(), 0);
}
