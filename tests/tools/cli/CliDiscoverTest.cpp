// ruze3-cli discover hears a box announcing itself on loopback.
#include <gtest/gtest.h>

#include "Boxsim.h"
#include "CliRun.h"

namespace {

// Listening 1.5 s against a 200 ms announce interval hears the box several times, which is what
// the count check at the end needs to show that repeated announcements fold into one line per
// address.
TEST(CliDiscover, PrintsAddressNameAndPrinters) {
  testsupport::Boxsim box("127.0.9.4", {"--announce-to", "127.0.0.1", "--announce-interval", "200", "--name",
                                        "Disco Box", "--printer", "1:MFG:Acme;MDL:Jet 9;:9101"});
  ASSERT_TRUE(box.ready()) << box.Output();
  const auto r = clitest::RunCli({"discover", "--seconds", "1.5"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  const QByteArray out = r.out;
  const qsizetype at = out.indexOf("127.0.9.4\tDisco Box\n");
  ASSERT_GE(at, 0) << out.constData();
  // The printer line is searched for only from the box's own line onward, so it must come after
  // it.
  EXPECT_TRUE(out.mid(at).contains("\t9101\tMFG:Acme;MDL:Jet 9;\n")) << out.constData();
  EXPECT_EQ(out.count("127.0.9.4\t"), 1) << "each box once";
}

}  // namespace
