// The INF reader and the catalogue loader, on small INF files written here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <string>

#include "ChildProcess.h"
#include "install/PrinterCatalogue.h"
#include "install/inf/InfFile.h"

using install::InfError;
using install::InfFile;

namespace {

QString WriteFile(const testsupport::TempDir &dir, const std::string &name,
                  const QByteArray &bytes) {
  const QString path = QString::fromStdString(dir.File(name));
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

const QByteArray kVersion = "[Version]\nSignature=\"$Windows NT$\"\n";

QByteArray Utf16(const QByteArray &ascii) {
  QByteArray out;
  for (const char c : ascii)
    out += QByteArray(1, c) + QByteArray(1, '\0');
  return out;
}

// Each line of a section as "field0 = line text".
std::string Dump(const InfFile &inf, const std::string &section) {
  std::string out;
  for (int i = 0; i < inf.LineCount(section); ++i) {
    const InfFile::Line *l = inf.LineAt(section, i);
    out += inf.Field(*l, 0).value_or("?") + " = " + inf.LineText(*l) + "\n";
  }
  return out;
}

std::string Entries(const ModelList &list) {
  std::string out;
  for (const PrinterModel &m : list.Snapshot())
    out += (m.company + QLatin1Char('|') + m.name).toStdString() + "\n";
  return out;
}

} // namespace

TEST(InfReader, LinesFieldsQuotesCommentsContinuationAndStrings) {
  struct Case {
    const char *what;
    QByteArray text;
    const char *section;
    const char *expected;
  };
  const Case cases[] = {
      {"fields trimmed", "[S]\nk = a , b ,c\n", "S", "k = a,b,c\n"},
      {"quotes keep commas, blanks and doubled quotes",
       "[S]\nk = \"a, b\", \"x \"\"y\"\"\" , \" z \"\n", "S",
       "k = a, b,x \"y\", z \n"},
      {"comments",
       "; top\n[S] ; header comment\nk = v ; note\n ; only a comment\nq = "
       "\"v;x\"\n",
       "S", "k = v\nq = v;x\n"},
      {"continued line", "[S]\nk = a, \\\n   b \\ \n , c\nnext = 1\n", "S",
       "k = a,b,c\nnext = 1\n"},
      {"a continued line joins without the blanks around the break",
       "[S]\nk = Acme \\\n  Cont\n", "S", "k = AcmeCont\n"},
      {"%name% inside quotes, %% as one percent sign",
       "[Strings]\nM1 = \"Acme L80\"\n[S]\nk = \"%M1%\", \"Acme 100%% Duty\"\n",
       "S", "k = Acme L80,Acme 100% Duty\n"},
      {"a quote left open ends with its line",
       "[S]\nk = \"open, still\nnext = 1\n", "S",
       "k = open, still\nnext = 1\n"},
      {"NUL reads as a blank, 0x1A ends the file",
       kVersion + QByteArray("[S]\nk = a\0b\n\x1A[T]\nx=1\n", 20), "S",
       "k = a b\n"},
      {"string substitution, %% and unknown names",
       "[Strings]\nMfg = \"Acme Corp\"\n[S]\n%Mfg% = %mfg%.NTamd64, 100%%, "
       "%nothere%, \"50%\"\n",
       "S", "Acme Corp = Acme Corp.NTamd64,100%,%nothere%,50%\n"},
      {"a line of one field is its own key; of several fields, it has none",
       "[S]\nfoo\nfoo, bar\n", "S", "foo = foo\n? = foo,bar\n"},
      {"empty value and quoted key", "[S]\nk =\n\"a=b\" = c\n", "S",
       "k = \na=b = c\n"},
      {"section names ignore case; repeats merge",
       "[s]\na=1\n[Other]\nx=y\n[ S ]\nb=2\n", "S", "a = 1\nb = 2\n"},
      {"CRLF line ends", "[S]\r\nk = v\r\n", "S", "k = v\n"},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k = v\n"},
      {"UTF-16LE with byte order mark",
       QByteArray("\xFF\xFE", 2) + Utf16(kVersion + "[S]\nk=v"), "S",
       "k = v\n"},
  };
  for (const Case &c : cases) {
    InfFile inf;
    InfError err;
    // Every file needs its Signature; where it stands does not matter.
    const bool hasVersion =
        c.text.contains("Signature") || c.text.startsWith("\xFF\xFE");
    const QByteArray text = hasVersion ? c.text : c.text + "\n" + kVersion;
    ASSERT_TRUE(inf.Parse(text, QStringLiteral("t.inf"), &err))
        << c.what << ": " << err.ToString().toStdString();
    EXPECT_EQ(Dump(inf, c.section), c.expected) << c.what;
  }
  InfFile inf;
  ASSERT_TRUE(
      inf.Parse("[Empty]\n[S]\n" + kVersion, QStringLiteral("t.inf"), nullptr));
  EXPECT_EQ(inf.LineCount("Empty"), 0);
  EXPECT_EQ(inf.LineCount("Missing"), -1);
}

TEST(InfReader, NarrowTextIsWindows1252UnlessItIsUtf8) {
  EXPECT_EQ(install::InfText("Acme\x99 \x80 5 \xe9t\xe9"),
            QString::fromUtf8("Acme\u2122 \u20ac 5 \u00e9t\u00e9"));
  EXPECT_EQ(install::InfText("caf\xc3\xa9"), QString::fromUtf8("caf\u00e9"));
}

TEST(InfReader, BrokenFilesNameFileAndLine) {
  struct Case {
    const char *what;
    QByteArray text;
    int line;
  };
  const Case cases[] = {
      {"unclosed section header",
       "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer\n",
       4},
      {"text before the first section header",
       "; fine\n\nClass=Printer\n[Version]\nSignature=\"$Chicago$\"\n", 3},
      {"a section name of 256 characters",
       kVersion + "[" + QByteArray(256, 'n') + "]\n", 3},
      {"no Signature", "[Version]\nClass=Printer\n", 0},
      {"no [Version] at all", "[Manufacturer]\nA=A\n", 0},
      {"a Signature of another kind", "[Version]\nSignature=\"$Other$\"\n", 0},
  };
  testsupport::TempDir dir;
  for (const Case &c : cases) {
    const QString path = WriteFile(dir, "broken.inf", c.text);
    InfFile inf;
    InfError err;
    EXPECT_FALSE(inf.Open(path, &err)) << c.what;
    EXPECT_EQ(err.file, path) << c.what;
    EXPECT_EQ(err.line, c.line)
        << c.what << ": " << err.ToString().toStdString();
    ModelList list;
    EXPECT_FALSE(install::LoadPrintDriverDefsFromFile(path, list)) << c.what;
  }
  InfFile inf;
  InfError err;
  EXPECT_FALSE(inf.Open(QString::fromStdString(dir.File("missing.inf")), &err));
  EXPECT_EQ(err.line, 0);
}

TEST(DriverCatalogue, LoadsPrinterModelsByTheRules) {
  const std::string longName(300, 'L');
  const std::string hugeName(1100, 'H');
  struct Case {
    const char *what;
    std::string text;
    bool result;
    std::string entries;
  };
  const std::string version =
      "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n";
  const Case cases[] = {
      {"decorated models section, duplicates kept, { skipped, strings applied",
       version +
           "[Manufacturer]\n%HP% = HP, NTx86, NTamd64\n"
           "[HP.NTx86]\n\"Wrong Section\" = x86.gpd\n"
           "[HP.NTamd64]\n\"HP LaserJet 1020\" = LJ1020, USBPRINT\\HPLJ1020\n"
           "\"HP LaserJet 1020\" = LJ1020, LPTENUM\\HPLJ1020\n"
           "\"HP LaserJet 1020\" = LJ1020, WSDPRINT\\HPLJ1020\n"
           "{4D36E979-E325} = skipped\n"
           "%M2% = LJ2000\n"
           "[Strings]\nHP = \"Hewlett-Packard\"\nM2 = \"HP LaserJet 2000\"\n",
       true,
       "HP|HP LaserJet 1020\nHP|HP LaserJet 1020\nHP|HP LaserJet 1020\nHP|HP "
       "LaserJet 2000\n"},
      {"plain models section",
       version + "[Manufacturer]\nAcme = Foo\n[Foo]\nLabel 80 = l80\n", true,
       "Foo|Label 80\n"},
      {"class in lower case",
       "[Version]\nSignature=\"$Windows "
       "NT$\"\nClass=printer\n[Manufacturer]\nA=A\n[A]\nm=1\n",
       false, ""},
      {"other class",
       "[Version]\nSignature=\"$Windows "
       "NT$\"\nClass=Image\n[Manufacturer]\nA=A\n[A]\nm=1\n",
       false, ""},
      {"class through strings",
       "[Version]\nSignature=\"$Windows "
       "NT$\"\nClass=%c%\n[Manufacturer]\nA=A\n[A]\nm=1\n[Strings]\nc="
       "Printer\n",
       true, "A|m\n"},
      {"no manufacturer section", version, false, ""},
      {"empty manufacturer section", version + "[Manufacturer]\n", true, ""},
      {"missing models section stops the file, earlier entries stay",
       version + "[Manufacturer]\nA = A\nB = B, NTamd64\nC = C\n[A]\nm1 = "
                 "1\n[B]\nm2 = 2\n[C]\nm3 = 3\n",
       false, "A|m1\n"},
      {"empty models section", version + "[Manufacturer]\nA = A\n[A]\n", false,
       ""},
      {"names cut at 255 characters",
       version + "[Manufacturer]\nA = A\n[A]\n" + longName + " = x\n", true,
       "A|" + longName.substr(0, 255) + "\n"},
      {"a model line of several fields and no key ends the file, earlier "
       "entries stay",
       version + "[Manufacturer]\nA = A\n[A]\nm1 = 1\nm2, 2\nm3 = 3\n", false,
       "A|m1\n"},
      {"a name that does not fit the 1024-character buffer",
       version + "[Manufacturer]\nA = A\n[A]\nok = 1\n" + hugeName + " = x\n",
       false, "A|ok\n"},
  };
  testsupport::TempDir dir;
  for (const Case &c : cases) {
    const QString path =
        WriteFile(dir, "case.inf", QByteArray::fromStdString(c.text));
    ModelList list;
    EXPECT_EQ(install::LoadPrintDriverDefsFromFile(path, list), c.result)
        << c.what;
    EXPECT_EQ(Entries(list), c.entries) << c.what;
    for (const PrinterModel &m : list.Snapshot()) {
      EXPECT_EQ(m.driverRef, path) << c.what;
      EXPECT_EQ(m.displayName, m.name) << c.what;
      EXPECT_FALSE(m.driverInstalled);
      EXPECT_EQ(m.source, DriverSource::InfFile);
    }
  }
}

TEST(DriverCatalogue, ViewsAndFolderLoad) {
  testsupport::TempDir dir;
  const std::string head =
      "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\n";
  const QString a = WriteFile(
      dir, "drivers/a.inf",
      QByteArray::fromStdString(
          head + "Acme=Acme\nZed=Zed\n[Acme]\nP1=1\nP2=2\n[Zed]\nZ=1\n"));
  const QString b =
      WriteFile(dir, "drivers/sub/deeper/b.INF",
                QByteArray::fromStdString(head + "acme=acme\nAcme=Acme\n"
                                                 "[acme]\nP1=1\n"));
  WriteFile(dir, "drivers/sub/camera.inf",
            "[Version]\nSignature=\"$Windows NT$\"\nClass=Image\n");
  const QString broken = WriteFile(dir, "drivers/broken.inf", "[Version\n");
  WriteFile(dir, "drivers/readme.txt",
            "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n");
  const QString ppd = WriteFile(
      dir, "drivers/sub/label.ppd",
      "*PPD-Adobe: \"4.3\"\n*Manufacturer: \"Acme\"\n*ModelName: \"Acme L80\"\n"
      "*NickName: \"Acme Label 80, 1.0\"\n*1284DeviceID: "
      "\"MFG:Acme;MDL:L80;CMD:ZPL;\"\n");
  WriteFile(dir, "drivers/not-really.ppd", "hello\n");
  // Named pipes with a driver's name: opening one for reading would wait for
  // a writer for ever.
  for (const char *fifo : {"drivers/pipe.inf", "drivers/sub/pipe.ppd"}) {
    ASSERT_EQ(::mkfifo(dir.File(fifo).c_str(), 0600), 0) << fifo;
  }

  ModelList list;
  std::vector<QString> errors;
  install::LoadDriverFilesFromFolder(
      QString::fromStdString(dir.File("drivers")), list,
      [&](const InfError &e) { errors.push_back(e.file); });
  // Only the malformed file is worth a word; other classes and non-PPDs are
  // not.
  EXPECT_EQ(errors, std::vector<QString>{broken});

  // The order of files is the file system's; compare per file.
  std::vector<PrinterModel> fromA, fromB, fromPpd;
  for (const PrinterModel &m : list.Snapshot())
    (m.driverRef == a   ? fromA
     : m.driverRef == b ? fromB
                        : fromPpd)
        .push_back(m);
  ASSERT_EQ(fromA.size(), 3u);
  ASSERT_EQ(fromB.size(),
            2u); // section names ignore case: both makers read [acme]
  ASSERT_EQ(fromPpd.size(), 1u);
  EXPECT_EQ(fromPpd[0].driverRef, ppd);
  EXPECT_EQ(fromPpd[0].name, QStringLiteral("Acme Label 80, 1.0"));
  EXPECT_EQ(fromPpd[0].company, QStringLiteral("Acme"));
  EXPECT_EQ(fromPpd[0].deviceId, QStringLiteral("MFG:Acme;MDL:L80;CMD:ZPL;"));
  EXPECT_EQ(fromPpd[0].source, DriverSource::PpdFile);

  // Views: a catalogue of a, then b (both define P1).
  ModelList two;
  ASSERT_TRUE(install::LoadPrintDriverDefsFromFile(a, two));
  install::LoadPrintDriverDefsFromFile(b, two);
  EXPECT_EQ(
      two.Manufacturers(),
      (QStringList{"Acme", "Zed", "acme"})); // case-sensitive, first appearance
  std::vector<QString> acme;
  for (const PrinterModel &m : two.ModelsOf(QStringLiteral("Acme")))
    acme.push_back(m.name);
  EXPECT_EQ(acme, (std::vector<QString>{
                      "P1", "P2", "P1"})); // b's second line is "Acme" too
  ASSERT_TRUE(two.FindByName(QStringLiteral("P1")));
  EXPECT_EQ(two.FindByName(QStringLiteral("P1"))->driverRef, a);
  EXPECT_FALSE(two.FindByName(QStringLiteral("p1")));
  two.Clear();
  EXPECT_EQ(two.Count(), 0);
}
