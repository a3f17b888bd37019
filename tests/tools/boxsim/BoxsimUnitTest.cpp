// The box's pieces without sockets: frame decoding, commands against the
// state, state files, reply plans.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>

#include "BoxsimFixture.h"
#include "ChildProcess.h"
#include "Commands.h"
#include "Frame.h"
#include "ManyBoxes.h"
#include "Misbehaviour.h"
#include "Net.h"
#include "Options.h"
#include "Responder.h"

using namespace boxsim;
using nlohmann::json;

namespace {

// Frames written out by hand in the fixture, not by the codec under test.
using boxsimtest::Frame;
const auto& RawFrame = Frame;

// The two frames are fed in two pieces split at every offset from 0 to the end, draining Next
// after each piece; both payloads must come out in order with nothing left buffered, so a header
// or payload cut anywhere is held until the rest arrives.
TEST(BoxsimFrame, DecodesFramesSplitAtEveryOffset) {
  const std::string a = R"({"cmd":"get_system_info"})";
  const std::string b = R"({"cmd":"set_printmode","printmode":"2"})";
  const std::string stream = RawFrame(a) + RawFrame(b);
  // Pins the first frame's header bytes, so the hand-built frames are themselves checked against
  // the format.
  EXPECT_EQ(RawFrame(a).substr(0, 8), std::string("\x55\xAA\x19\x00\x3D\x09\x00\x00", 8));
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    // A size limit well above both payloads.
    FrameDecoder d(4096);
    std::vector<std::string> got;
    std::string payload;
    uint32_t crc = 0;
    for (const std::string& piece : {stream.substr(0, cut), stream.substr(cut)}) {
      d.Feed(piece.data(), piece.size());
      while (d.Next(payload, crc) == FrameDecoder::Status::Frame) got.push_back(payload);
    }
    ASSERT_EQ(got, (std::vector<std::string>{a, b})) << "cut at " << cut;
    EXPECT_EQ(d.Buffered(), 0u);
  }
}

TEST(BoxsimFrame, RefusesBadMagicAndOversizeWithoutConsuming) {
  std::string payload;
  uint32_t crc = 0;
  FrameDecoder wrongOrder(4096);
  // Magic bytes in reversed order are refused as BadMagic.
  wrongOrder.Feed("\xAA\x55\x02\x00\x00\x00\x00\x00{}", 10);
  EXPECT_EQ(wrongOrder.Next(payload, crc), FrameDecoder::Status::BadMagic);

  FrameDecoder small(16);
  const std::string big = RawFrame(std::string(17, 'x'));
  // A payload of 17 against a limit of 16: the size in the header suffices, before any payload is
  // fed.
  small.Feed(big.data(), 8);  // the header alone is enough to refuse
  EXPECT_EQ(small.Next(payload, crc), FrameDecoder::Status::TooLarge);

  FrameDecoder resync(4096);
  const std::string junkThenFrame = "junk" + RawFrame("{}");
  resync.Feed(junkThenFrame.data(), junkThenFrame.size());
  // BadMagic leaves the junk in place; only Resync moves past it to the next frame start, after
  // which the frame decodes.
  ASSERT_EQ(resync.Next(payload, crc), FrameDecoder::Status::BadMagic);
  resync.Resync();
  ASSERT_EQ(resync.Next(payload, crc), FrameDecoder::Status::Frame);
  EXPECT_EQ(payload, "{}");
}

// One set request and where its effect appears: the read command to send and a JSON pointer into
// its reply, with the value expected there; an empty pointer means the whole reply.
struct RoundTrip {
  const char* request;
  const char* read;     // the command that shows the change
  const char* pointer;  // where in its reply
  json expected;
};

// Each case starts from fresh default state; string values in requests read back as numbers where
// the reply holds numbers, printmode also takes a number, and where expected is an object the
// whole section must equal it, so it holds no other members.
TEST(BoxsimCommands, EverySetCommandShowsInALaterRead) {
  const RoundTrip cases[] = {
      {R"({"cmd":"set_system_name","name":"B\u00fcro \"2\""})", "get_system_info", "/name", "B\xC3\xBCro \"2\""},
      {R"({"cmd":"set_recvtimeout","recvtimeout":"45"})", "get_system_info", "/recvtimeout", 45},
      {R"({"cmd":"set_reboot","reboot":"3"})", "get_system_info", "/reboot", 3},
      {R"({"cmd":"set_mDNS_enable","mDNS":"0"})", "get_system_info", "/mDNS", 0},
      {R"({"cmd":"set_printmode","printmode":"2"})", "get_system_info", "/printmode", 2},
      {R"({"cmd":"set_printmode","printmode":1})", "get_system_info", "/printmode", 1},
      {R"({"cmd":"set_heartbeat","heartbeat":"0"})", "get_system_info", "/heartbeat", 0},
      {R"({"cmd":"set_eth0_mac","mac":"02:00:00:00:00:01"})", "get_system_info", "/eth0/mac", "02:00:00:00:00:01"},
      {R"({"cmd":"set_eth1_mac","mac":"02:00:00:00:00:02"})", "get_system_info", "/eth1/mac", "02:00:00:00:00:02"},
      {R"({"cmd":"set_usb_port","port0":"9300","port1":"9301","port2":"9302","port3":"9303"})", "get_system_info",
       "/usb2/port", "9302"},
      {R"({"cmd":"set_usb_path","usb0":"a","usb1":"b","usb2":"c","usb3":""})",
       "get_usb_path",
       "",
       {{"usb0", "a"}, {"usb1", "b"}, {"usb2", "c"}, {"usb3", ""}}},
      {R"({"cmd":"set_eth0_config","dhcp":"0","ip":"10.1.2.3","mask":"255.0.0.0","gateway":"10.0.0.1","dns":"10.0.0.2"})",
       "get_network_info",
       "/eth0",
       {{"dhcp", 0}, {"ip", "10.1.2.3"}, {"mask", "255.0.0.0"}, {"gateway", "10.0.0.1"}, {"dns", "10.0.0.2"}}},
      {R"({"cmd":"set_eth1_config","dhcp":"1","ip":"","mask":"","gateway":"172.16.0.1","dns":""})", "get_network_info",
       "/eth1/gateway", "172.16.0.1"},
      {R"({"cmd":"set_wlan_config","utf8":"1","ssid":"4C616765722D322E3447","bssid":"3C:84:6A:77:88:99","password":"pw","dhcp":"0","ip":"192.168.5.5","mask":"255.255.255.0","gateway":"192.168.5.1","dns":"192.168.5.1"})",
       "get_network_info",
       "/wlan",
       {{"dhcp", 0},
        {"ip", "192.168.5.5"},
        {"mask", "255.255.255.0"},
        {"gateway", "192.168.5.1"},
        {"dns", "192.168.5.1"},
        {"ssid", "4C616765722D322E3447"}}},
  };
  for (const auto& c : cases) {
    BoxState state = BoxState::Default();
    CommandHandler handler(state);
    const Reply set = handler.Handle(c.request);
    // value with -99 makes a missing ret fail the check instead of throwing.
    EXPECT_EQ(json::parse(set.text).value("ret", -99), 0) << c.request << " -> " << set.text;
    const json doc = json::parse(handler.Handle(std::string(R"({"cmd":")") + c.read + "\"}").text);
    EXPECT_EQ(doc.at(json::json_pointer(c.pointer)), c.expected) << c.request;
  }
}

// Each bad request must get ret -1 with an error string and leave both serialised info documents
// as before; cases cover a non-number, missing members, invalid ports, an unknown command, invalid
// JSON, a non-object and an empty request.
TEST(BoxsimCommands, BadRequestsGetAnErrorDocumentAndChangeNothing) {
  const char* cases[] = {
      R"({"cmd":"set_printmode","printmode":"two"})",
      R"({"cmd":"set_eth0_config","dhcp":"0","ip":"1.2.3.4"})",  // members missing
      R"({"cmd":"set_usb_port","port0":"9100","port1":"0","port2":"1","port3":"2"})",
      R"({"cmd":"no_such_command"})",
      R"({"cmd":"set_system_name","name":"a"b"})",  // an unescaped quote
      R"(["cmd","get_system_info"])",
      "",
  };
  for (const char* request : cases) {
    BoxState state = BoxState::Default();
    CommandHandler handler(state);
    const std::string before = NetworkInfoDocument(state) + SystemInfoDocument(state);
    const json reply = json::parse(handler.Handle(request).text);
    EXPECT_EQ(reply.at("ret"), -1) << request;
    EXPECT_TRUE(reply.at("error").is_string()) << request;
    EXPECT_EQ(NetworkInfoDocument(state) + SystemInfoDocument(state), before) << request;
  }
}

// runtimeAtStart sets the starting uptime: reads report at least 100000 before reboot and under 5
// right after, so reboot restarts the count from zero.
TEST(BoxsimCommands, RebootRestartsTheUptime) {
  BoxState state = BoxState::Default();
  state.runtimeAtStart = 100000;
  CommandHandler handler(state);
  EXPECT_GE(json::parse(handler.Handle(R"({"cmd":"get_system_info"})").text).at("runtime").get<int>(), 100000);
  handler.Handle(R"({"cmd":"reboot"})");
  EXPECT_LT(json::parse(handler.Handle(R"({"cmd":"get_system_info"})").text).at("runtime").get<int>(), 5);
}

// BuildState with no eth1 and no wlan drops eth1 from both info documents, leaves the wlan mac
// empty and gives an empty scan list.
TEST(BoxsimCommands, BoxWithoutEth1AndWlan) {
  Options o;
  o.noEth1 = o.noWlan = true;
  BoxState state = BuildState(o);
  CommandHandler handler(state);
  const json info = json::parse(handler.Handle(R"({"cmd":"get_system_info"})").text);
  EXPECT_FALSE(info.contains("eth1"));
  EXPECT_EQ(info.at("wlan").at("mac"), "");
  EXPECT_FALSE(json::parse(NetworkInfoDocument(state)).contains("eth1"));
  EXPECT_EQ(json::parse(WlanScanDocument(state)), json::parse(R"({"ap":[]})"));
}

// The tool pings the addresses a box reports and makes queues for them:
// the defaults must keep every demo and test on this machine.
TEST(BoxsimState, DefaultAddressesAreLoopback) {
  // Every ip, gateway and dns of eth0, eth1 and wlan must be IPv4 whose first octet, the top byte
  // after ntohl, is 127.
  const json network = json::parse(NetworkInfoDocument(BoxState::Default()));
  for (const char* iface : {"eth0", "eth1", "wlan"}) {
    for (const char* field : {"ip", "gateway", "dns"}) {
      const std::string address = network.at(iface).at(field).get<std::string>();
      in_addr a{};
      ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &a), 1) << iface << "." << field << " " << address;
      EXPECT_EQ(ntohl(a.s_addr) >> 24, 127u) << iface << "." << field << " " << address;
    }
  }
}

// Only members named in the file replace defaults: software keeps its default, eth1 null removes
// eth1, a numeric usb3 port reads as the string 9109, a network given by name gets ssidHex as the
// hex of the name's UTF-8 bytes while one given by ssid keeps it, and replies makes get_usb_path
// answer with that text verbatim.
TEST(BoxsimState, FileOverlaysDefaultsAndNamesTheBadMember) {
  testsupport::TempDir dir;
  const std::string path = dir.File("state.json");
  std::ofstream(path) << R"({"name":"Lab","eth1":null,"usb3":{"info":"MFG:X;MDL:Y;","port":9109},
    "networks":[{"name":"Caf\u00e9","mac":"00:11:22:33:44:55","signal":"-50"},{"ssid":"C3","mac":"m","signal":"-90"}],
    "replies":{"get_usb_path":"{\"usb0\":1}"}})";
  BoxState s = BoxState::Default();
  s.LoadFile(path);
  EXPECT_EQ(s.name, "Lab");
  EXPECT_EQ(s.software, "20230815.2");  // kept from the defaults
  EXPECT_FALSE(s.eth1);
  EXPECT_EQ(s.usb[3].port, "9109");
  ASSERT_EQ(s.networks.size(), 2u);
  EXPECT_EQ(s.networks[0].ssidHex, "436166C3A9");
  EXPECT_EQ(s.networks[1].ssidHex, "C3");
  CommandHandler handler(s);
  EXPECT_EQ(handler.Handle(R"({"cmd":"get_usb_path"})").text, R"({"usb0":1})");

  // A member of the wrong type makes LoadFile throw runtime_error whose message names its path,
  // here eth0.mac.
  std::ofstream(path) << R"({"eth0":{"ip":"1.2.3.4","mac":["x"]}})";
  try {
    BoxState t = BoxState::Default();
    t.LoadFile(path);
    FAIL() << "a list as mac was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("eth0.mac"), std::string::npos) << e.what();
  }
}

// The three writes join to exactly the framed reply and the second is 5 bytes; the first goes at
// 100 ms from late:100 and the third at 700 = 100 + 2 × 300 after two split delays.
TEST(BoxsimPlan, SplitShortFrameAndTwice) {
  Misbehaviour m;
  ASSERT_FALSE(m.Add("split:3,5"));
  ASSERT_FALSE(m.Add("split-delay:300"));
  ASSERT_FALSE(m.Add("late:100"));
  const std::string doc = R"({"ret":0})";
  ReplyPlan p = PlanReply(doc, LinkKind::Framed, &m);
  ASSERT_EQ(p.writes.size(), 3u);
  EXPECT_EQ(p.writes[0].bytes + p.writes[1].bytes + p.writes[2].bytes, RawFrame(doc));
  EXPECT_EQ(p.writes[1].bytes.size(), 5u);
  EXPECT_EQ(p.writes[0].at.count(), 100);
  EXPECT_EQ(p.writes[2].at.count(), 700);

  Misbehaviour shortFrame;
  ASSERT_FALSE(shortFrame.Add("short-frame"));
  p = PlanReply(doc, LinkKind::Framed, &shortFrame);
  ASSERT_EQ(p.writes.size(), 1u);
  EXPECT_EQ(p.writes[0].bytes, RawFrame(doc).substr(0, 8));  // header promises 9 bytes, none come

  Misbehaviour twice;
  ASSERT_FALSE(twice.Add("twice"));
  // On a Bare link twice sends the unframed document, then a later second copy with reply set to 2
  // appended.
  p = PlanReply(doc, LinkKind::Bare, &twice);
  ASSERT_EQ(p.writes.size(), 2u);
  EXPECT_EQ(p.writes[0].bytes, doc);
  EXPECT_EQ(p.writes[1].bytes, R"({"ret":0,"reply":2})");
  EXPECT_GT(p.writes[1].at, p.writes[0].at);

  // Add returns an error, which tests true, for an empty split size, for oversize:70000 and for an
  // unknown name.
  EXPECT_TRUE(m.Add("split:1,,2"));
  EXPECT_TRUE(m.Add("oversize:70000"));
  EXPECT_TRUE(m.Add("loud"));
}

// ParseBoxList with at most 10 boxes takes numbers and ascending ranges; zero, numbers above the
// limit, reversed or open ranges, empty text or items and non-numbers are errors.
TEST(BoxsimManyBoxes, ListsAddressesNamesAndMisbehaviourPerBox) {
  struct ListCase {
    const char* text;
    bool ok;
    std::vector<int> boxes;
  };
  const ListCase lists[] = {
      {"1", true, {1}},   {"2,4-6", true, {2, 4, 5, 6}},
      {"10", true, {10}}, {"0", false, {}},
      {"11", false, {}},  {"5-3", false, {}},
      {"", false, {}},    {"1,,2", false, {}},
      {"x", false, {}},   {"3-", false, {}},
  };
  for (const ListCase& c : lists) {
    std::vector<int> out;
    const auto err = ParseBoxList(c.text, 10, out);
    EXPECT_EQ(!err, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.boxes) << c.text;
    }
  }

  in_addr first{}, a{};
  ASSERT_TRUE(ParseIPv4("127.0.20.250", first));
  ASSERT_TRUE(NthAddress(first, 1, a));
  EXPECT_STREQ(inet_ntoa(a), "127.0.20.250");
  ASSERT_TRUE(NthAddress(first, 8, a));  // across the last byte
  EXPECT_STREQ(inet_ntoa(a), "127.0.21.1");
  ASSERT_TRUE(ParseIPv4("255.255.255.254", first));
  EXPECT_TRUE(NthAddress(first, 2, a));
  EXPECT_FALSE(NthAddress(first, 3, a));

  const BoxState base = BoxState::Default();
  // A single box keeps the base serial; with 250 boxes the number is padded to three digits, so
  // box 7 gets -007 on name and serial.
  EXPECT_EQ(NumberedState(base, 1, 1).serial, base.serial);
  EXPECT_EQ(NumberedState(base, 7, 250).name, base.name + "-007");
  EXPECT_EQ(NumberedState(base, 7, 250).serial, base.serial + "-007");

  Misbehaviour every;
  ASSERT_FALSE(every.Add("late:50"));
  std::vector<Misbehaviour> per;
  // Base misbehaviour applies to every box and the per-box entries add to it; per is indexed from
  // 0, so per[1] is box 2, and box 4 gets refuse from 3-4 and late:900 in place of the base 50.
  ASSERT_FALSE(MisbehaviourPerBox(every, {{"2", "silent"}, {"3-4", "refuse"}, {"4", "late:900"}}, 5, per));
  ASSERT_EQ(per.size(), 5u);
  EXPECT_FALSE(per[0].silent);
  EXPECT_EQ(per[0].late.count(), 50);
  EXPECT_TRUE(per[1].silent);
  EXPECT_TRUE(per[2].refuse && !per[2].silent);
  EXPECT_TRUE(per[3].refuse);
  EXPECT_EQ(per[3].late.count(), 900);
  // A box number beyond the count of 5 is an error.
  EXPECT_TRUE(MisbehaviourPerBox(every, {{"6", "silent"}}, 5, per));
}

// A refusing responder answers a valid set with one write carrying ret -1 and leaves the state
// unchanged.
TEST(BoxsimManyBoxes, RefusingBoxSaysNoAndChangesNothing) {
  BoxState state = BoxState::Default();
  CommandHandler handler(state);
  RequestLog log;
  Misbehaviour refuse;
  ASSERT_FALSE(refuse.Add("refuse"));
  Responder responder(handler, refuse, log);
  const ReplyPlan plan = responder.OnRequest(R"({"cmd":"set_recvtimeout","recvtimeout":99})", LinkKind::Bare);
  ASSERT_EQ(plan.writes.size(), 1u);
  EXPECT_EQ(json::parse(plan.writes[0].bytes).at("ret"), -1);
  EXPECT_NE(state.recvtimeout, 99);
}

}  // namespace
