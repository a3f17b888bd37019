// boxsim as the tool meets it: the real program on its own loopback address,
// spoken to with plain sockets, a pseudo-terminal and a real broker.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "BoxState.h"
#include "BoxsimFixture.h"

using boxsimtest::Ask;
using boxsimtest::Box;
using boxsimtest::Exchange;
using boxsimtest::Frame;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A state file with eth1 set to null must hide eth1 from the info reply, a name set over the
// socket must read back with its escaped quotes intact, and the request log must hold each
// request's text verbatim, one per line, in arrival order.
TEST(BoxsimProcess, StateFileSetGetRoundTripAndExactRequestLog) {
  testsupport::TempDir dir;
  std::ofstream(dir.File("state.json")) << R"({"name":"Lab box","eth1":null})";
  Box box;
  // Every test gets its own loopback address, so boxes never compete for the fixed command port;
  // announce-to off keeps them from sending announcements.
  ASSERT_TRUE(box.Start({"--address", "127.0.7.2", "--announce-to", "off", "--state", dir.File("state.json"), "--log",
                         dir.File("requests.log")}))
      << box.Log();
  const std::string host = "127.0.7.2";
  json info = json::parse(Ask(host, R"({"cmd":"get_system_info"})"));
  EXPECT_EQ(info.at("name"), "Lab box");
  EXPECT_FALSE(info.contains("eth1"));
  EXPECT_TRUE(info.at("software").is_string());
  EXPECT_TRUE(info.at("runtime").is_number_integer());

  const std::string rename = R"({"cmd":"set_system_name","name":"Empfang \"3\""})";
  EXPECT_EQ(json::parse(Ask(host, rename)).at("ret"), 0);
  info = json::parse(Ask(host, R"({"cmd":"get_system_info"})"));
  EXPECT_EQ(info.at("name"), "Empfang \"3\"");

  EXPECT_EQ(boxsimtest::ReadFile(dir.File("requests.log")),
            std::string(R"({"cmd":"get_system_info"})") + "\n" + rename + "\n" + R"({"cmd":"get_system_info"})" + "\n");
}

// Faults inside a well-formed frame get an error reply (ret -1, or a checksum error document),
// while bad framing gets the connection closed with no answer; either way the box keeps serving.
TEST(BoxsimProcess, MalformedRequestsAreRefusedAndTheBoxGoesOn) {
  Box box;
  const std::string host = "127.0.7.3";
  ASSERT_TRUE(box.Start({"--address", host, "--announce-to", "off"})) << box.Log();

  for (const char* bad : {R"({"cmd":"get_system_info")", "not json", R"({"cmd":"format_disk"})"}) {
    const json reply = json::parse(Ask(host, bad));
    EXPECT_EQ(reply.at("ret"), -1) << bad;
  }
  std::string badSum = Frame(R"({"cmd":"get_usb_path"})");
  // Byte 4 is the low byte of the byte-sum field, so the payload is intact but its sum no longer
  // matches.
  badSum[4] ^= 1;
  EXPECT_EQ(json::parse(Exchange(host, badSum).bytes.substr(8)).at("error"), "checksum mismatch");

  // No frame magic, or a frame announcing more than a request can hold: the
  // connection is closed without an answer.
  std::string swapped = Frame(R"({"cmd":"get_usb_path"})");
  // Swapping the two magic bytes leaves a frame whose start is wrong.
  std::swap(swapped[0], swapped[1]);
  std::string huge = Frame("{}");
  // Rewrites the little-endian size field so the header announces a payload far beyond what
  // follows.
  huge[2] = '\x60';
  huge[3] = '\xEA';
  for (const std::string& bytes : {swapped, huge, std::string("GET / HTTP/1.0\r\n\r\n")}) {
    const auto r = Exchange(host, bytes);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.bytes, "");
  }
  EXPECT_EQ(json::parse(Ask(host, R"({"cmd":"get_usb_path"})")).at("usb0"), "/dev/usb/lp0");
}

// close applies only to get_system_info and only once: that first request loses its connection,
// another command is answered, and the second get_system_info gets a normal reply with the default
// software version.
TEST(BoxsimProcess, MisbehavesOnlyForTheNamedCommandAndCount) {
  Box box;
  const std::string host = "127.0.7.4";
  ASSERT_TRUE(box.Start({"--address", host, "--announce-to", "off", "--misbehave", "close", "--misbehave-only",
                         "get_system_info", "--misbehave-times", "1"}))
      << box.Log();
  const auto first = Exchange(host, Frame(R"({"cmd":"get_system_info"})"));
  EXPECT_TRUE(first.closed);
  EXPECT_EQ(first.bytes, "");
  EXPECT_NE(Ask(host, R"({"cmd":"get_usb_path"})"), "");
  EXPECT_EQ(json::parse(Ask(host, R"({"cmd":"get_system_info"})")).at("software"), "20230815.2");
}

TEST(BoxsimProcess, UsbSideOnARawPseudoTerminalSplitsAndSurvivesReopening) {
  testsupport::TempDir dir;
  const std::string link = dir.File("usb-box");
  Box box;
  // split:3,5 with a 150 ms delay, limited to get_usb_path, makes the box write that reply in
  // pieces of 3 and 5 bytes and then the rest; the USB side appears as a symlink at link.
  ASSERT_TRUE(box.Start({"--address", "127.0.7.5", "--announce-to", "off", "--usb-symlink", link, "--misbehave",
                         "split:3,5", "--misbehave", "split-delay:150", "--misbehave-only", "get_usb_path"}))
      << box.Log();
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // Raw mode turns off echo and line processing on the terminal, which would otherwise echo or
  // alter the binary frame bytes.
  auto openRaw = [&] {
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
  };
  int fd = openRaw();
  ASSERT_GE(fd, 0);
  // Noise before the request is skipped; the request is answered in chunks.
  const std::string request = "noise" + Frame(R"({"cmd":"get_usb_path"})");
  ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::vector<std::size_t> chunks;
  const std::string reply = boxsimtest::ReadFrame(fd, 2000ms, &chunks);
  // With pauses between pieces each arrives as its own read, so the recorded sizes start 3 then 5
  // and a third read brings the rest.
  ASSERT_GE(chunks.size(), 3u) << reply;
  EXPECT_EQ(chunks[0], 3u);
  EXPECT_EQ(chunks[1], 5u);
  EXPECT_EQ(json::parse(reply.substr(8)).at("usb3"), "/dev/usb/lp3");
  ::close(fd);

  // Opening the link again after closing it must still reach the box; get_system_info is outside
  // misbehave-only, so it comes back whole.
  fd = openRaw();
  const std::string again = Frame(R"({"cmd":"get_system_info"})");
  ASSERT_EQ(::write(fd, again.data(), again.size()), static_cast<ssize_t>(again.size()));
  const std::string info = boxsimtest::ReadFrame(fd, 2000ms);
  ASSERT_GT(info.size(), 8u);
  EXPECT_EQ(json::parse(info.substr(8)).at("usb0").at("port"), "9100");
  ::close(fd);

  // A normal stop exits with status 0 and removes the symlink.
  EXPECT_EQ(WEXITSTATUS(box.Stop()), 0);
  EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link outlived the box";
}

// Announcements go by UDP to a socket the test binds; the valid case checks every header field and
// the JSON body, and each --announce-malformed kind must show the defect its check looks for.
TEST(BoxsimProcess, AnnouncesFromItsOwnAddressAndBreaksDatagramsOnRequest) {
  const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  // Port 0 lets the system pick a free port, which getsockname then reads back into sa to build
  // the announce-to target.
  ASSERT_EQ(::bind(udp, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  ::getsockname(udp, reinterpret_cast<sockaddr*>(&sa), &len);
  const std::string to = "127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
  // A 3 s receive timeout makes a missing announcement fail recvfrom instead of hanging the test.
  timeval tv{3, 0};
  ::setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  struct Case {
    const char* kind;
    std::function<void(const std::string&)> check;
  };
  // Byte sum of the payload after the 8-byte header, kept in 32 bits.
  auto sumOf = [](const std::string& d) {
    uint32_t s = 0;
    for (std::size_t i = 8; i < d.size(); ++i) s += static_cast<unsigned char>(d[i]);
    return s;
  };
  // u16 and u32 read the little-endian size at bytes 2 and 3 and the sum at bytes 4 to 7.
  auto u16 = [](const std::string& d) { return std::size_t(uint8_t(d[2]) | uint8_t(d[3]) << 8); };
  auto u32 = [](const std::string& d) {
    return uint32_t(uint8_t(d[4])) | uint32_t(uint8_t(d[5])) << 8 | uint32_t(uint8_t(d[6])) << 16 |
           uint32_t(uint8_t(d[7])) << 24;
  };
  const Case cases[] = {
      {nullptr,
       [&](const std::string& d) {
         ASSERT_GE(d.size(), 8u);
         // Announcements carry the magic in the opposite order to the command frames Frame builds,
         // which is the order wrong-magic sends.
         EXPECT_EQ(d.substr(0, 2), "\xAA\x55");
         EXPECT_EQ(u16(d), d.size() - 8);
         EXPECT_EQ(u32(d), sumOf(d));
         const json a = json::parse(d.substr(8));
         EXPECT_EQ(a.at("name"), "Caf\xC3\xA9");
         EXPECT_EQ(a.at("count"), 1);
         EXPECT_EQ(a.at("printer").at(0).at("ieee1284"), "MFG:Acme;MDL:Laser 5;");
         // The --printer value appears as the first printer entry, with its ieee1284 text and port
         // 9105, and count reports one printer.
         EXPECT_EQ(a.at("printer").at(0).at("port"), "9105");
       }},
      {"short", [&](const std::string& d) { EXPECT_LT(d.size(), 8u); }},
      {"wrong-magic", [&](const std::string& d) { EXPECT_EQ(d.substr(0, 2), "\x55\xAA"); }},
      {"bad-size", [&](const std::string& d) { EXPECT_EQ(u16(d), d.size() - 8 + 1); }},
      {"bad-crc", [&](const std::string& d) { EXPECT_NE(u32(d), sumOf(d)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind ? c.kind : "valid");
    Box box;
    std::vector<std::string> args = {
        "--address", "127.0.7.6", "--announce-to", to,          "--announce-interval",
        "100",       "--name",    "Caf\xC3\xA9",   "--printer", "2:MFG:Acme;MDL:Laser 5;:9105"};
    if (c.kind) args.insert(args.end(), {"--announce-malformed", c.kind});
    ASSERT_TRUE(box.Start(args)) << box.Log();
    char buf[9000];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    ASSERT_GT(n, 0);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    // The source must be the box's own address, so the box sends from the address it was given.
    EXPECT_STREQ(text, "127.0.7.6");
    c.check(std::string(buf, static_cast<std::size_t>(n)));
    box.Stop();
    // Stops the box, then drains any datagrams it sent meanwhile so the next case's recvfrom reads
    // only the new box's announcement.
    while (::recv(udp, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
  }
  ::close(udp);
}

// Bytes sent to a print port land in numbered job files, and after set_usb_port moves the ports
// the old port refuses connections while the new ones take jobs.
TEST(BoxsimProcess, PrintJobsArriveAsFilesAndFollowThePortSetting) {
  testsupport::TempDir dir;
  const std::string host = "127.0.7.7";
  Box box;
  ASSERT_TRUE(box.Start({"--address", host, "--announce-to", "off", "--jobs-dir", dir.path()})) << box.Log();
  auto print = [&](int port, const std::string& data) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &sa.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                    ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    ::close(fd);
    return ok;
  };
  std::string job;
  // About 5000 short lines, tens of kilobytes, so the job spans many reads and the file must still
  // match byte for byte.
  for (int i = 0; i < 5000; ++i) job += "%!PS line " + std::to_string(i) + "\n";
  ASSERT_TRUE(print(9100, job));
  const std::string file = dir.File("job-0001.prn");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(file); }, 3s));
  EXPECT_EQ(boxsimtest::ReadFile(file), job);

  ASSERT_EQ(
      json::parse(Ask(host, R"({"cmd":"set_usb_port","port0":"9200","port1":"9201","port2":"9202","port3":"9203"})"))
          .at("ret"),
      0);
  EXPECT_FALSE(print(9100, "gone"));
  ASSERT_TRUE(print(9201, "PCL job"));
  // Numbering continues across ports: the second job is job-0002 although it came on another port.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(dir.File("job-0002.prn")); }, 3s));
  EXPECT_EQ(boxsimtest::ReadFile(dir.File("job-0002.prn")), "PCL job");
}

// With a password-protected mosquitto broker, the box given serial SN77 must answer a request
// published on topic SN77 on topic SN77@return, and log it like a socket request.
TEST(BoxsimProcess, AnswersThroughARealBroker) {
  testsupport::TempDir dir;
  const std::string host = "127.0.7.8";
  const std::string passwd = dir.File("passwd");
  testsupport::ChildProcess tool;
  ASSERT_TRUE(tool.Start("mosquitto_passwd", {"-c", "-b", passwd, "xyr", "xyr@mqtt-password-00001"}));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !tool.Running(); }, 5s));
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(passwd.c_str(), 0644);
  // Listens only on the test address with anonymous access off and no persistence; when run as
  // root, the user line keeps the broker running as root.
  std::ofstream(dir.File("broker.conf")) << "listener 61613 " << host << "\nallow_anonymous false\npassword_file "
                                         << passwd << "\npersistence false\nlog_dest stderr\n"
                                         << (::geteuid() == 0 ? "user root\n" : "");
  testsupport::ChildProcess broker;
  ASSERT_TRUE(broker.Start("/usr/sbin/mosquitto", {"-c", dir.File("broker.conf")}));
  ASSERT_TRUE(testsupport::WaitForTcpPort(host, 61613, 5s)) << broker.Log();

  Box box;
  ASSERT_TRUE(box.Start({"--address", "127.0.7.9", "--announce-to", "off", "--broker", host, "--serial", "SN77",
                         "--log", dir.File("requests.log")}))
      << box.Log() << broker.Log();
  testsupport::ChildProcess client;
  ASSERT_TRUE(
      client.Start("mosquitto_rr", {"-h", host, "-p", "61613", "-u", "xyr", "-P", "xyr@mqtt-password-00001", "-t",
                                    "SN77", "-e", "SN77@return", "-m", R"({"cmd":"get_network_info"})", "-W", "5"}));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.Running(); }, 8s));
  const std::string out = client.Log();
  // The client's output may hold text before the JSON, so parsing starts at the first brace.
  ASSERT_NE(out.find('{'), std::string::npos) << out << box.Log();
  // eth0's address comes from the default state, not from the box's own address 127.0.7.9.
  EXPECT_EQ(json::parse(out.substr(out.find('{'))).at("eth0").at("ip"), "127.0.0.2");
  EXPECT_EQ(boxsimtest::ReadFile(dir.File("requests.log")), R"({"cmd":"get_network_info"})"
                                                            "\n");
}

TEST(BoxsimProcess, ManyBoxesOnCountingAddressesSomeDeafSomeRefusing) {
  Box box;
  ASSERT_TRUE(box.Start({"--address", "127.0.20.1", "--boxes", "4", "--announce-to", "off", "--misbehave-boxes",
                         "2=silent", "--misbehave-boxes", "3=refuse"}))
      << box.Log();
  const json first = json::parse(Ask("127.0.20.1", R"({"cmd":"get_system_info"})"));
  const json fourth = json::parse(Ask("127.0.20.4", R"({"cmd":"get_system_info"})"));
  EXPECT_EQ(first.at("name"), boxsim::BoxState::Default().name + "-1");
  EXPECT_EQ(fourth.at("mqtt").at("dvsno"), boxsim::BoxState::Default().serial + "-4");
  EXPECT_EQ(Exchange("127.0.20.2", Frame(R"({"cmd":"get_system_info"})"), 300ms).bytes, "");
  EXPECT_EQ(json::parse(Ask("127.0.20.3", R"({"cmd":"get_system_info"})")).at("ret"), -1);

  Box bad;
  // A misbehaviour list naming box 3 when only 2 exist stops the start, and the log names the box
  // list.
  EXPECT_FALSE(bad.Start({"--address", "127.0.20.9", "--boxes", "2", "--misbehave-boxes", "3=silent"}));
  EXPECT_NE(bad.Log().find("box list"), std::string::npos) << bad.Log();
}

}  // namespace

// A test that dies leaves no box behind to hold its addresses: the next run
// binds them again.
TEST(BoxsimProcess, EndsWithTheProcessThatStartedIt) {
  // boxsim runs as a background child of a shell that is then killed; --exit-with-parent must end
  // boxsim too, which shows when the command port on its address can be bound again.
  testsupport::TempDir dir;
  const std::string boxsim = testsupport::BinPath("boxsim");
  testsupport::ChildProcess shell;
  ASSERT_TRUE(shell.Start("/bin/sh", {"-c", boxsim + " --exit-with-parent --address 127.0.7.71 --announce-to off & "
                                                     "wait"}));
  // boxsim inherits the shell's output, so its ready line appears in the shell's log.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return shell.Log().find("boxsim ready") != std::string::npos; }, 30s))
      << shell.Log();
  ASSERT_EQ(json::parse(Ask("127.0.7.71", R"({"cmd":"get_system_info"})")).at("name").is_string(), true);
  // As a test that aborts: no chance to stop its children.
  ::kill(shell.pid(), SIGKILL);
  shell.Stop();
  const auto commandPortFree = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(5000);
    ::inet_pton(AF_INET, "127.0.7.71", &a.sin_addr);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return bound;
  };
  EXPECT_TRUE(testsupport::WaitUntil(commandPortFree, 30s));
}
