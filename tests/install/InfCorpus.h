/*
 * Holds one shared table of INF texts, each paired with the result and the model list a catalogue
 * load must give. It also offers a helper that turns UTF-8 text into two-byte units for cases that
 * need wide files. CatalogueCorpus builds the table once, in a function-local static, and hands
 * back a reference, so every caller sees the same cases. The texts are built from a common
 * [Version] header and a small Acme file, which several cases then change with replace. In each
 * case, entries has one "company|name" line per model in load order, and reason is a fragment that
 * the error message must contain when the load fails.
 */
#pragma once
// INF files of printer drivers and the catalogue each gives: the reader's
// own test, and on Windows the set-up library's reading of the same files.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace testsupport {

// UTF-16LE of UTF-8 text.
inline QByteArray Utf16(const QByteArray& utf8) {
  // Decoding goes through QString, so any invalid UTF-8 byte is already U+FFFD before the units
  // are copied. text.size() counts UTF-16 units, so the byte length is twice that.
  const QString text = QString::fromUtf8(utf8);
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The models of a file ("company|name" lines), or why there are none.
struct CatalogueCase {
  // Printed with every failing expectation so the broken case can be found.
  const char* what;
  QByteArray text;
  // Whether the load must succeed.
  bool result;
  // Expected models in load order. It can be non-empty when result is false, because models read
  // before the fault stay in the list.
  std::string entries;
  const char* reason = "";  // part of the message when the result is false
};

// The locals below only feed the static initializer, which runs on the first call. Later calls
// return the same vector without rebuilding it.
inline const std::vector<CatalogueCase>& CatalogueCorpus() {
  // 300 characters is past the 255 that a model name keeps, so the cut shows. hugeName at 1100 is
  // also past the 511 a field keeps, so both cuts apply to it.
  const QByteArray longName(300, 'L');
  const QByteArray hugeName(1100, 'H');
  // Class=Printer is required: the lower-case and Image cases below fail with "class is not".
  const QByteArray version = "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n";
  // The smallest accepted file, with one maker and one model. Later cases alter it with replace so
  // that only the changed bytes differ.
  const QByteArray acme = version + "[Manufacturer]\nAcme = Acme\n[Acme]\nL80 = l80\n";
  static const std::vector<CatalogueCase> cases = {
      {"decorated models section, duplicates kept, { skipped, strings applied",
       version + "[Manufacturer]\n%HP% = HP, NTx86, NTamd64\n"
                 "[HP.NTx86]\n\"Wrong Section\" = x86.gpd\n"
                 "[HP.NTamd64]\n\"HP LaserJet 1020\" = LJ1020, USBPRINT\\HPLJ1020\n"
                 "\"HP LaserJet 1020\" = LJ1020, LPTENUM\\HPLJ1020\n"
                 "\"HP LaserJet 1020\" = LJ1020, WSDPRINT\\HPLJ1020\n"
                 "{4D36E979-E325} = skipped\n"
                 "%M2% = LJ2000\n"
                 "[Strings]\nHP = \"Hewlett-Packard\"\nM2 = \"HP LaserJet 2000\"\n",
       true, "HP|HP LaserJet 1020\nHP|HP LaserJet 1020\nHP|HP LaserJet 1020\nHP|HP LaserJet 2000\n"},
      {"plain models section", version + "[Manufacturer]\nAcme = Foo\n[Foo]\nLabel 80 = l80\n", true, "Foo|Label 80\n"},
      {"class in lower case", "[Version]\nSignature=\"$Windows NT$\"\nClass=printer\n[Manufacturer]\nA=A\n[A]\nm=1\n",
       false, "", "class is not"},
      {"other class", "[Version]\nSignature=\"$Windows NT$\"\nClass=Image\n[Manufacturer]\nA=A\n[A]\nm=1\n", false, "",
       "class is not"},
      {"class through strings",
       "[Version]\nSignature=\"$Windows NT$\"\nClass=%c%\n[Manufacturer]\nA=A\n[A]\nm=1\n[Strings]\nc=Printer\n", true,
       "A|m\n"},
      {"no manufacturer section", version, false, "", "[Manufacturer]"},
      {"empty manufacturer section", version + "[Manufacturer]\n", true, ""},
      {"missing models section stops the file, earlier entries stay",
       version + "[Manufacturer]\nA = A\nB = B, NTamd64\nC = C\n[A]\nm1 = 1\n[B]\nm2 = 2\n[C]\nm3 = 3\n", false,
       "A|m1\n", "[B.NTamd64]"},
      {"empty models section", version + "[Manufacturer]\nA = A\n[A]\n", false, "", "[A]"},
      {"names cut at 255 characters", version + "[Manufacturer]\nA = A\n[A]\n" + longName + " = x\n", true,
       "A|" + std::string(255, 'L') + "\n"},
      {"a model line of several fields and no key ends the file, earlier entries stay",
       version + "[Manufacturer]\nA = A\n[A]\nm1 = 1\nm2, 2\nm3 = 3\n", false, "A|m1\n", "model name"},
      {"a name of 1100 characters is cut when read; the models after it stay",
       version + "[Manufacturer]\nA = A\n[A]\nok = 1\n" + hugeName + " = x\nlast = 2\n", true,
       "A|ok\nA|" + std::string(255, 'H') + "\nA|last\n"},
      // What Windows reads and a reader that knew less would lose.
      {"UTF-16LE without a byte-order mark", Utf16(acme), true, "Acme|L80\n"},
      {"a stray line before the first section of a file with [Strings]", "stray\n" + acme + "[Strings]\n", true,
       "Acme|L80\n"},
      {"without [Strings] the stray line refuses the file", "stray\n" + acme, false, "",
       "text before the first section header"},
      {"LF-CR line ends", QByteArray(acme).replace("\n", "\n\r"), true, "Acme|L80\n"},
      {"a comment ending in \\ after a quoted value",
       version + "[Manufacturer]\nAcme = Acme\n[Acme]\n\"L80\" = l80 ; see \\\n[Acme]\nL90 = l90\n", true,
       "Acme|L80\nAcme|L90\n"},
      {"an unclosed quote ending in \\",
       version + "[Manufacturer]\nAcme = Acme\n[Acme]\n\"L80 = l80 \\\n[Other]\nx=1\n", true, "Acme|L80 = l80 \\\n"},
      {"Signature=$Chicago$,", QByteArray(acme).replace("\"$Windows NT$\"", "$Chicago$,"), true, "Acme|L80\n"},
      {"[Acme ] is not [Acme]", QByteArray(acme).replace("[Acme]", "[Acme ]"), false, "", "[Acme]"},
      {"no-break spaces around names", QByteArray(acme).replace("L80 = ", "\xA0L80\xA0=\xA0"), true, "Acme|L80\n"},
      {"UTF-8 with a byte-order mark and a bad byte",
       "\xEF\xBB\xBF" + QByteArray(acme).replace("L80", "L80 \xC3\xA9\xFF"), true, "Acme|L80 \xC3\xA9\xEF\xBF\xBD\n"},
  };
  return cases;
}

}  // namespace testsupport
