// ruze3-cli over the USB and Internet links, against boxsim.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "Boxsim.h"
#include "CliRun.h"
#include "MosquittoBroker.h"

using clitest::RunCli;

// Boxsim creates the node as a USB symlink, and the tool reaches the box through that path. The
// second call's reply must carry the name set by the first, so both calls went over the same node.
TEST(CliLinks, UsbDeviceNodeRunsCommandsAndAMissingBoxFails) {
  testsupport::TempDir dir;
  const std::string node = dir.File("usb-box");
  testsupport::Boxsim box("127.0.9.60", {"--usb-symlink", node, "--name", "On USB"});
  ASSERT_TRUE(box.ready()) << box.Output();
  auto r = RunCli({"--usb-device", QString::fromStdString(node), "set_system_name", "Renamed"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = RunCli({"--usb-device", QString::fromStdString(node), "get_system_info"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(R"({"name":"Renamed")")) << r.out.toStdString();

  // A node that was never created is a link failure, exit code 1, not a usage error with exit code
  // 2.
  r = RunCli({"--usb-device", QString::fromStdString(dir.File("nothing-here")), "get_system_info"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("USB is not connected or not recognized")) << r.err.toStdString();
}

// The box and the tool never meet directly: both are given the broker and are matched by the
// serial SN962. The tool gets 30000 ms, twice RunCli's default, for the round trip through the
// broker.
TEST(CliLinks, SerialThroughABroker) {
  mqtttest::MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.9.61")) << broker.Log();
  testsupport::Boxsim box("127.0.9.62", {"--serial", "SN962", "--broker", "127.0.9.61", "--name", "Far"});
  ASSERT_TRUE(box.ready()) << box.Output();
  const auto r = RunCli({"--serial", "SN962", "--broker", "127.0.9.61", "get_system_info"}, 30000);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(R"({"name":"Far")")) << r.out.toStdString();
  // A broker alone names no box, so the tool refuses it as a usage error.
  EXPECT_EQ(RunCli({"--broker", "127.0.9.61", "get_system_info"}).exitCode, 2);  // --serial missing
}

// Only the file given with --inf is read: the INF under sub/ is never listed. The single expected
// line is manufacturer, model and file path, separated by tabs.
TEST(CliInstall, DriversFromInfFilesOfAFolder) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  // Binary mode keeps the CRLF line ends in the file unchanged.
  const auto write = [](const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  };
  write(dir.File("a.inf"),
        "[Version]\r\nSignature=\"$Windows "
        "NT$\"\r\nClass=Printer\r\n[Manufacturer]\r\n\"Acme\"=Acme,NTamd64\r\n[Acme.NTamd64]\r\n"
        "\"Acme Laser 1\" = acme1.gpd, ACME_LASER_1\r\n");
  write(dir.File("sub/b.INF"), "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Net\r\n");
  const auto r = RunCli({"drivers", "--inf", QString::fromStdString(dir.File("a.inf"))});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QByteArray("Acme\tAcme Laser 1\t") + QByteArray::fromStdString(dir.File("a.inf")) + "\n");
  // install-printer needs a driver, address and port after the name, so a lone name is a usage
  // error.
  EXPECT_EQ(RunCli({"install-printer", "only-a-name"}).exitCode, 2);
}
