// The printer list of a print server: rows from what it announced or
// reported, and the driver preselection.
#include <gtest/gtest.h>

#include "QStringPrint.h"
#include "install/ui/DriverPreselect.h"
#include "install/ui/PrinterRows.h"
#include "protocol/AnnouncementReader.h"

using install::PrinterRow;
using install::PrinterRows;

namespace {

// model|port|unknown per row, rows joined by ", ".
std::string Rows(const protocol::BoxAnnouncement &box) {
  QStringList out;
  // Every row is built with the same address, so the check on the next line confirms that each row
  // carries the address it was given, whatever the announcement held.
  for (const PrinterRow &r : PrinterRows(box, QStringLiteral("10.0.0.9"))) {
    EXPECT_EQ(r.ip, QStringLiteral("10.0.0.9"));
    // A row renders as model|port, with "|?" appended only when it is marked unknown; the fallback
    // row therefore reads "unknown|9100|?".
    out << r.model + QLatin1Char('|') + r.port + (r.unknown ? QStringLiteral("|?") : QString());
  }
  return out.join(QStringLiteral(", ")).toStdString();
}

// Parses raw announcement text first, so cases can be written as JSON strings; empty or non-JSON
// text still reaches PrinterRows and is expected to give the fallback row.
std::string Rows(const char *announcement) { return Rows(protocol::ReadAnnouncement(QByteArray(announcement))); }

}  // namespace

TEST(PrinterRows, ReadsModelsByTheBoxsRules) {
  struct Case {
    const char *what;
    const char *text;
    const char *rows;
  };
  // Worked case: "MODEL:Two;MFG:Q;MDL:One" splits on ';' into three pieces; MODEL yields Two, MFG
  // is no model key, MDL yields One, so two rows share port 9100 in piece order. Count only bounds
  // how many entries are read and never adds rows for entries that are absent.
  const Case cases[] = {
      {"two printers, MDL and MODEL",
       R"({"name":"a","count":2,"printer":[{"ieee1284":"MFG:HP;MDL:HP LaserJet 1020;CLS:PRINTER;","port":"9100"},)"
       R"({"ieee1284":"MFG:X;MODEL:Label 80;CMD:ESC;","port":"9101"}]})",
       "HP LaserJet 1020|9100, Label 80|9101"},
      {"both MDL and MODEL give two rows, in piece order",
       R"({"count":"1","printer":[{"ieee1284":"MODEL:Two;MFG:Q;MDL:One","port":"9100"}]})", "Two|9100, One|9100"},
      {"lower-case key counts", R"({"count":1,"printer":[{"ieee1284":"mdl:Foo;","port":"9102"}]})", "Foo|9102"},
      {"a blank before the key does not count; the port of the first entry "
       "goes to unknown",
       R"({"count":1,"printer":[{"ieee1284":"MFG:A; MDL:Foo;","port":"9103"}]})", "unknown|9103|?"},
      {"the model is the text between the first and second colon",
       R"({"count":1,"printer":[{"ieee1284":"MDL:A:B;","port":"1"}]})", "A|1"},
      {"a piece without a colon is skipped", R"({"count":1,"printer":[{"ieee1284":"MDL;MODEL:Z","port":"1"}]})", "Z|1"},
      {"count larger than the entries reads those present",
       R"({"count":5,"printer":[{"ieee1284":"MDL:Only","port":"9100"}]})", "Only|9100"},
      {"count smaller than the entries stops at count",
       R"({"count":1,"printer":[{"ieee1284":"MDL:First","port":"1"},{"ieee1284":"MDL:Second","port":"2"}]})",
       "First|1"},
      {"count 0 gives unknown on 9100", R"({"name":"a","count":0,"printer":[]})", "unknown|9100|?"},
      {"a numeric port is text", R"({"count":1,"printer":[{"ieee1284":"MDL:N","port":9104}]})", "N|9104"},
      {"entries that are not objects are skipped", R"({"count":2,"printer":[7,{"ieee1284":"MDL:Kept","port":"5"}]})",
       "Kept|5"},
      {"printer not a list", R"({"count":1,"printer":"x"})", "unknown|9100|?"},
      {"not JSON", "not json", "unknown|9100|?"},
      {"a JSON list, not an object", "[1,2]", "unknown|9100|?"},
      {"count missing", R"({"printer":[{"ieee1284":"MDL:X","port":"1"}]})", "unknown|9100|?"},
      {"count not a number", R"({"count":"two","printer":[{"ieee1284":"MDL:X","port":"1"}]})", "unknown|9100|?"},
      {"an empty announcement is not an object either", "", "unknown|9100|?"},
  };
  // c.what goes into the failure message so a failing case names itself; EXPECT_EQ does not stop
  // the loop, so every case is reported.
  for (const Case &c : cases) EXPECT_EQ(Rows(c.text), c.rows) << c.what;
}

TEST(PrinterRows, KeepsTheIdForTheDriverChoice) {
  const auto rows =
      PrinterRows(protocol::ReadAnnouncement(R"({"count":1,"printer":[{"ieee1284":"MFG:A;MDL:B;","port":"1"}]})"),
                  QStringLiteral("1.2.3.4"));
  ASSERT_EQ(rows.size(), 1u);
  // The row keeps the whole device id untouched, beyond the model extracted from it.
  EXPECT_EQ(rows[0].ieee1284, QStringLiteral("MFG:A;MDL:B;"));
}

// A box reached by typed address reports its printers per USB port; the
// rows are those of the same printers announced.
TEST(PrinterRows, OfABoxReachedByTypedAddress) {
  // usb0 and usb2 hold printers; usb0's id carries a quote and a backslash.
  const QString reply =
      QStringLiteral(R"({"name":"Box \"A\" %2","usb0":{"info":"MFG:HP;MDL:LJ \"1020\"\\x;","port":"9100"},)"
                     R"("usb1":{"info":"","port":"9101"},"usb2":{"info":"MODEL:Label 80;","port":9102},)"
                     R"("usb3":{"info":"","port":"9103"}})");
  // The per-USB-port reply gives no row for ports with empty info, unescapes the quote and
  // backslash in the model, and turns the numeric port 9102 into text.
  EXPECT_EQ(Rows(protocol::ReadSystemInfo(reply)), "LJ \"1020\"\\x|9100, Label 80|9102");
  // Comparing against a hand-written announcement of the same two printers checks that both
  // readers produce identical rows.
  EXPECT_EQ(Rows(protocol::ReadAnnouncement(R"({"name":"Box","count":2,"printer":[)"
                                            R"({"ieee1284":"MFG:HP;MDL:LJ \"1020\"\\x;","port":"9100"},)"
                                            R"({"ieee1284":"MODEL:Label 80;","port":"9102"}]})")),
            Rows(protocol::ReadSystemInfo(reply)));
  // Without printers: the unknown row, as for an announcement of none.
  EXPECT_EQ(Rows(protocol::ReadSystemInfo(QStringLiteral(R"({"name":"N","usb0":{"info":"","port":"1"}})"))),
            "unknown|9100|?");
}

TEST(ChooseDriver, ExactNameFirstThenTheRecommendation) {
  // Name and display name are set alike; deviceId defaults to empty, so only the Generic and Acme
  // entries carry an id to match against.
  auto model = [](const char *company, const char *name, const char *deviceId = "") {
    PrinterModel m;
    m.company = QString::fromUtf8(company);
    m.name = m.displayName = QString::fromUtf8(name);
    m.deviceId = QString::fromUtf8(deviceId);
    return m;
  };
  // "HP LaserJet 1020" appears under HP and again later under HP Inc, and the cases expect the
  // later maker to be chosen.
  const std::vector<PrinterModel> catalogue = {
      model("HP", "HP LaserJet 1010"),
      model("HP", "HP LaserJet 1020"),
      model("Generic", "Generic PostScript Printer", "MFG:Generic;MDL:PostScript Printer;CMD:POSTSCRIPT;"),
      model("Generic", "Generic PCL 6 Printer", "MFG:Generic;MDL:PCL 6 Printer;CMD:PCLXL,PCL;"),
      model("HP Inc", "HP LaserJet 1020"),  // the same name once more, from
                                            // another maker's file
      model("Acme", "Acme Label 80", "MFG:Acme;MDL:Label 80;"),
  };
  struct Case {
    const char *model;
    const char *id;
    const char *company;
    // Index within the chosen maker's drivers, or -1 when nothing is chosen; HP holds 1010 at 0
    // and 1020 at 1.
    int row;
    DriverFit fit;
  };
  // Without an exact name, CMD decides among the Generic entries: "Office 9" lists POSTSCRIPT and
  // gets row 0, "Office 7" lists only PCL and gets row 1 (PCL 6), and "Label 9" lists only ESC, so
  // it gets None with an empty company. "LaserJet 1010" from another maker still matches HP
  // exactly.
  const Case cases[] = {
      // The last entry of that name picks the maker, then its first such row.
      {"HP LaserJet 1020", "MFG:HP;MDL:HP LaserJet 1020;", "HP Inc", 0, DriverFit::Exact},
      {"HP LaserJet 1010", "", "HP", 0, DriverFit::Exact},
      {"Label 80", "MFG:Acme;MDL:Label 80;", "Acme", 0, DriverFit::Exact},
      {"LaserJet 1010", "MFG:Hewlett-Packard;MDL:LaserJet 1010;", "HP", 0, DriverFit::Exact},
      {"Office 9", "MFG:Zeta;MDL:Office 9;CMD:PCL,POSTSCRIPT;", "Generic", 0, DriverFit::Generic},
      {"Office 7", "MFG:Zeta;MDL:Office 7;CMD:PCL;", "Generic", 1, DriverFit::Generic},
      {"Label 9", "MFG:Zeta;MDL:Label 9;CMD:ESC;", "", -1, DriverFit::None},
  };
  for (const Case &c : cases) {
    const install::Preselection p =
        install::ChooseDriver(catalogue, QString::fromUtf8(c.model), QString::fromUtf8(c.id));
    EXPECT_EQ(p.company, QString::fromUtf8(c.company)) << c.model;
    EXPECT_EQ(p.driverRow, c.row) << c.model;
    EXPECT_EQ(p.fit, c.fit) << c.model;
  }
  // An empty catalogue gives None even for a plain model name.
  EXPECT_EQ(install::ChooseDriver({}, QStringLiteral("X"), QString()).fit, DriverFit::None);
}
