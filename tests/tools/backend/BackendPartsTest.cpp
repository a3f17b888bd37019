// The backend's parts that need no network: its command line, the device
// list's lines, and the file of addresses where boxes were last found.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "AddressCache.h"
#include "ChildProcess.h"
#include "DeviceLine.h"
#include "JobArguments.h"

using backend::JobArguments;

TEST(BackendArguments, ReadAsTheSpoolerGivesThem) {
  struct Case {
    std::vector<const char*> argv;
    const char* deviceUri;
    JobArguments::Mode mode;
    int copies;
    const char* file;
    const char* title;
  };
  const Case cases[] = {
      {{"ruze3"}, nullptr, JobArguments::Mode::List, 1, "", ""},
      // Titles that look like options change nothing.
      {{"ruze3://S/9100", "7", "ann", "-platform offscreen", "3", "", "/spool/d00007-001"},
       nullptr,
       JobArguments::Mode::Print,
       3,
       "/spool/d00007-001",
       "-platform offscreen"},
      {{"ruze3", "7", "ann", "--help", "3", "-qmljsdebugger=port:1"},
       "ruze3://S/1",
       JobArguments::Mode::Print,
       1,
       "",
       "--help"},
      {{"ruze3", "7", "ann", "t", "0", "", "f"}, nullptr, JobArguments::Mode::Wrong, 1, "f", "t"},
      {{"ruze3", "7", "ann", "t", "2x", "", "f"}, nullptr, JobArguments::Mode::Wrong, 1, "f", "t"},
      {{"ruze3", "7", "ann", "t", "10000", "", "f"}, nullptr, JobArguments::Mode::Wrong, 1, "f", "t"},
      {{"ruze3", "7", "ann", "t", "9999", "", "f"}, nullptr, JobArguments::Mode::Print, 9999, "f", "t"},
      {{"ruze3", "7", "ann"}, nullptr, JobArguments::Mode::Wrong, 1, "", ""},
  };
  for (const Case& c : cases) {
    const JobArguments a = backend::ReadJobArguments(int(c.argv.size()), c.argv.data(), c.deviceUri);
    const std::string what = c.argv.size() > 3 ? c.argv[3] : c.argv[0];
    EXPECT_EQ(a.mode, c.mode) << what;
    if (a.mode == JobArguments::Mode::Wrong) {
      EXPECT_FALSE(a.wrong.empty()) << what;
      continue;
    }
    EXPECT_EQ(a.copies, c.copies) << what;
    EXPECT_EQ(a.file, c.file) << what;
    EXPECT_EQ(a.title, c.title) << what;
    EXPECT_EQ(a.deviceUri, c.deviceUri ? c.deviceUri : c.argv[0]) << what;
  }
}

TEST(BackendDeviceLine, WrittenAsTheSpoolerReadsIt) {
  struct Case {
    backend::ListedPrinter printer;
    const char* line;  // nullptr: not listed
  };
  const Case cases[] = {
      {{"RZ1", 9100, "192.168.1.7", "Desk", "MFG:HP;MDL:HP LaserJet 1020;"},
       "network ruze3://RZ1/9100?host=192.168.1.7 \"HP LaserJet 1020\" \"Desk 9100\" \"MFG:HP;MDL:HP LaserJet "
       "1020;\"\n"},
      {{"RZ1", 9101, "10.0.0.2", "Desk", "MFG:Hewlett-Packard;MDL:HP Color LaserJet;"},
       "network ruze3://RZ1/9101?host=10.0.0.2 \"HP Color LaserJet\" \"Desk 9101\" "
       "\"MFG:Hewlett-Packard;MDL:HP Color LaserJet;\"\n"},
      {{"RZ1", 9100, "10.0.0.2", "Desk", "MFG:Brother;MDL:HL-L2350DW series;"},
       "network ruze3://RZ1/9100?host=10.0.0.2 \"Brother HL-L2350DW series\" \"Desk 9100\" "
       "\"MFG:Brother;MDL:HL-L2350DW series;\"\n"},
      // Quotes, backslashes and line ends from the box stay inside their field.
      {{"RZ1", 9100, "10.0.0.2", "A \"big\" \\box\nnetwork x", "MFG:A\"cme;MDL:C:\\x\r\n;"},
       "network ruze3://RZ1/9100?host=10.0.0.2 \"A\\\"cme C:\\\\x\" \"A \\\"big\\\" \\\\box network x 9100\" "
       "\"MFG:A\\\"cme;MDL:C:\\\\x  ;\"\n"},
      {{"RZ1", 9100, "10.0.0.2", "Desk", "CMD:PCL;"},
       "network ruze3://RZ1/9100?host=10.0.0.2 \"Unknown\" \"Desk 9100\" \"CMD:PCL;\"\n"},
      // Serials a ruze3:// URI cannot hold: not listed at all.
      {{"RZ1\nnetwork evil://x \"a\" \"b\"", 9100, "10.0.0.2", "Desk", "MFG:HP;MDL:X;"}, nullptr},
      {{"RZ 1", 9100, "10.0.0.2", "Desk", "MFG:HP;MDL:X;"}, nullptr},
      {{"RZ1/2", 9100, "10.0.0.2", "Desk", "MFG:HP;MDL:X;"}, nullptr},
      {{"", 9100, "10.0.0.2", "Desk", "MFG:HP;MDL:X;"}, nullptr},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<std::string> line = backend::DeviceLine(c.printer, &why);
    if (!c.line) {
      EXPECT_FALSE(line) << *line;
      EXPECT_NE(why.find("serial number"), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(line) << c.printer.serial << ": " << why;
    EXPECT_EQ(*line, c.line);
  }
  // A device id longer than the spooler's line: cut after a whole field, so
  // the printer is still listed.
  std::string longId = "MFG:HP;MDL:LaserJet;CMD:";
  while (longId.size() < 2100) longId += "PCL,";
  longId += ";DES:last;";
  const std::optional<std::string> line = backend::DeviceLine({"RZ1", 9100, "10.0.0.2", "Desk", longId}, nullptr);
  ASSERT_TRUE(line);
  EXPECT_LE(line->size(), 2047u);
  EXPECT_NE(line->find("\"MFG:HP;MDL:LaserJet;\"\n"), std::string::npos) << *line;
}

TEST(BackendAddressCache, AHintThatOnlyCostsTheSearchWhenBad) {
  using backend::CachedEntry;
  using backend::Remember;
  testsupport::TempDir dir;
  const std::string path = dir.File("ruze3-addresses");
  const auto address = [&](const std::string& queue, const std::string& serial, const std::string& uriHost) {
    const std::optional<backend::CacheEntry> e = CachedEntry(path, queue, serial, uriHost);
    return e ? e->address : std::string("none");
  };
  EXPECT_FALSE(CachedEntry(path, "Q1", "RZ1", "h"));  // no file yet
  EXPECT_FALSE(CachedEntry("", "Q1", "RZ1", "h"));    // no cache folder
  EXPECT_FALSE(Remember("", {"Q1", "RZ1", "h", "10.0.0.1", ""}));

  ASSERT_TRUE(Remember(path, {"Q1", "RZ1", "h", "10.0.0.1", ""}));
  ASSERT_TRUE(Remember(path, {"Q2", "RZ2", "h", "10.0.0.2", "00:1A:2B:3C:4D:5E"}));
  ASSERT_TRUE(Remember(path, {"Q1", "RZ1", "h", "10.0.0.9", ""}));  // moved
  EXPECT_EQ(address("Q1", "RZ1", "h"), "10.0.0.9");
  EXPECT_EQ(CachedEntry(path, "Q2", "RZ2", "h")->hardwareAddress, "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(address("Q3", "RZ3", "h"), "none");
  // An entry counts only for the URI it was made for, and for its queue.
  EXPECT_EQ(address("Q1", "RZ1", "other"), "none");
  EXPECT_EQ(address("Q1", "RZ2", "h"), "none");
  EXPECT_EQ(address("Q2", "RZ1", "h"), "none");
  // The same box through another of its addresses, and without a queue.
  ASSERT_TRUE(Remember(path, {"Q1-wlan", "RZ1", "w", "10.0.0.3", ""}));
  ASSERT_TRUE(Remember(path, {"", "RZ1", "", "10.0.0.4", ""}));
  EXPECT_EQ(address("", "RZ1", ""), "10.0.0.4");
  EXPECT_EQ(address("Q1-wlan", "RZ1", "w"), "10.0.0.3");
  EXPECT_EQ(address("Q1", "RZ1", "h"), "10.0.0.9");
  // Nothing a URI or a queue name could not hold is written.
  EXPECT_FALSE(Remember(path, {"Q4", "RZ\n1", "h", "10.0.0.1", ""}));
  EXPECT_FALSE(Remember(path, {"Q4", "RZ4", "h", "10.0.0.1/x", ""}));
  EXPECT_FALSE(Remember(path, {"Q4", "RZ4", "h x", "10.0.0.1", ""}));
  EXPECT_FALSE(Remember(path, {"Q4", "RZ4", "h", "10.0.0.1", "not a mac"}));
  EXPECT_FALSE(Remember(path, {"Q 4", "RZ4", "h", "10.0.0.1", ""}));
  EXPECT_FALSE(Remember(path, {"-", "RZ4", "h", "10.0.0.1", ""}));

  // A job for a queue now pointed at another host, or another box, drops
  // what was kept for its earlier URI, the hardware address learned there
  // with it: pointed back, the queue starts afresh. Other queues keep
  // theirs, those for the same box at another address too.
  ASSERT_TRUE(Remember(path, {"Q1", "RZ1", "old", "10.0.0.5", "00:1A:2B:3C:4D:5E"}));
  EXPECT_TRUE(backend::ForgetOtherUris(path, "Q1", "RZ1", "new"));
  EXPECT_EQ(address("Q1", "RZ1", "old"), "none");
  EXPECT_EQ(address("Q1-wlan", "RZ1", "w"), "10.0.0.3");
  EXPECT_EQ(address("Q2", "RZ2", "h"), "10.0.0.2");
  ASSERT_TRUE(Remember(path, {"Q2", "RZ2", "h", "10.0.0.2", ""}));
  EXPECT_TRUE(backend::ForgetOtherUris(path, "Q2", "RZ9", "h"));
  EXPECT_EQ(address("Q2", "RZ2", "h"), "none");
  EXPECT_TRUE(backend::ForgetOtherUris(path, "Q2", "RZ9", "h"));  // nothing left to drop
  EXPECT_TRUE(backend::ForgetOtherUris("", "Q1", "RZ1", "new"));  // no cache folder

  // A damaged file: the good lines still count, the rest is passed over. A
  // file of the earlier form, whose lines name no queue, counts for nothing.
  {
    using namespace std::string_literals;
    std::ofstream(path, std::ios::binary) << "ruze3-addresses 2\ngarbage\nQ5 RZ5 h 10.0.0.5\nQ6 RZ6 10.0.0.6\n"
                                             "Q7 RZ7 h 10.0.0.7 00:1A:2B:3C:4D:5E extra\n\0\xff\nQ8 RZ8 h \n"s;
  }
  EXPECT_EQ(address("Q5", "RZ5", "h"), "10.0.0.5");
  EXPECT_EQ(address("Q6", "RZ6", "10.0.0.6"), "none");
  EXPECT_EQ(address("Q7", "RZ7", "h"), "none");
  EXPECT_EQ(address("Q8", "RZ8", "h"), "none");
  ASSERT_TRUE(Remember(path, {"Q9", "RZ9", "h", "10.0.0.8", ""}));
  EXPECT_EQ(address("Q5", "RZ5", "h"), "10.0.0.5");
  EXPECT_EQ(address("Q9", "RZ9", "h"), "10.0.0.8");
  std::ofstream(path, std::ios::binary) << "RZ5 h 10.0.0.5\n";
  EXPECT_EQ(address("", "RZ5", "h"), "none");

  // Bounded: the oldest queues give way, the newest is kept.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(
        Remember(path, {"Q" + std::to_string(i), "BOX" + std::to_string(i), "h", "10.1.0." + std::to_string(i), ""}));
  EXPECT_EQ(address("Q99", "BOX99", "h"), "10.1.0.99");
  EXPECT_EQ(address("Q0", "BOX0", "h"), "none");
}

// Jobs that end at the same time each write their entry: none is lost.
TEST(BackendAddressCache, ConcurrentWritersLoseNoEntry) {
  testsupport::TempDir dir;
  const std::string path = dir.File("ruze3-addresses");
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&path, w] {
      for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(backend::Remember(
            path, {"Q" + std::to_string(w) + "-" + std::to_string(i), "W" + std::to_string(w) + "S" + std::to_string(i),
                   "h", "10.2." + std::to_string(w) + "." + std::to_string(i), ""}));
    });
  for (std::thread& t : writers) t.join();
  for (int w = 0; w < 8; ++w)
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(backend::CachedEntry(path, "Q" + std::to_string(w) + "-" + std::to_string(i),
                                       "W" + std::to_string(w) + "S" + std::to_string(i), "h"))
          << w << " " << i;
}
