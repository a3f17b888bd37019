// The administrator's dialogs driven like a user would, against boxsim over
// the network link. Each test has its own loopback address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <fstream>
#include <memory>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "WaitUntil.h"
#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "settings/ui/AdminWindow.h"
#include "settings/ui/PasswordDialog.h"

using settings::AdminContext;
using settings::AdminWindow;
using settings::PasswordDialog;
using testsupport::Boxsim;
using testsupport::MessageRecorder;
using testsupport::ModalDriver;
using Requests = std::vector<std::string>;

namespace {

// Summary lines have the form level:text. This is the single success message expected after each
// save.
const QString kSaved = QStringLiteral("1:设置成功，重启后生效");
// This level 3 warning is expected once whenever the box address cannot be reached, whether on a
// read or on a save.
const QString kCannotConnect = QStringLiteral(
    "3:The print server you want to connect to cannot be "
    "connected or is not in the same network segment, "
    "please check and try again");

// For windows whose link check fails: no command may ask for a session.
protocol::BoxSession &NoSession() {
  // The failure is recorded, but a reference must still be returned, so it points to a static
  // session with an empty address.
  ADD_FAILURE() << "a command ran although the link check failed";
  static protocol::BoxSession nowhere(std::make_shared<links::NetLink>(QString()));
  return nowhere;
}

// Sessions over the network link; hosts are handed out one per command, the
// last one repeating.
class NetworkLink {
 public:
  explicit NetworkLink(std::vector<QString> hosts) : hosts_(std::move(hosts)) {}
  explicit NetworkLink(const char *host) : NetworkLink(std::vector<QString>{QString::fromLatin1(host)}) {}

  // The link check always passes. Each session request builds a new BoxSession and destroys the
  // one before it, so a reference from an earlier call is not kept. While more than one host is
  // left, the front host is popped; the last one is reused. Example: with hosts {A, B}, the calls
  // get A, then B, then B.
  AdminContext Context() {
    return {[] { return true; },
            [this]() -> protocol::BoxSession & {
              session_ = std::make_unique<protocol::BoxSession>(
                  std::make_shared<links::NetLink>(hosts_.size() > 1 ? Pop() : hosts_.front()));
              return *session_;
            }};
  }

 private:
  QString Pop() {
    QString h = hosts_.front();
    hosts_.erase(hosts_.begin());
    return h;
  }
  std::vector<QString> hosts_;
  std::unique_ptr<protocol::BoxSession> session_;
};

// Each name must be the object name of a QLineEdit child of the window, because the result of
// findChild is used directly. The texts are joined with '|', so an empty edit shows as nothing
// between two bars.
QString Texts(const AdminWindow &w, std::initializer_list<const char *> names) {
  QStringList out;
  for (const char *n : names) out << w.findChild<QLineEdit *>(QString::fromLatin1(n))->text();
  return out.join(QLatin1Char('|'));
}

QString Ports(const AdminWindow &w) { return Texts(w, {"edt_usb0", "edt_usb1", "edt_usb2", "edt_usb3"}); }
QString Paths(const AdminWindow &w) {
  return Texts(w, {"edt_usb0_path", "edt_usb1_path", "edt_usb2_path", "edt_usb3_path"});
}

// The index is clamped with std::min, so a from that is past the log's end gives an empty list.
Requests Since(const Boxsim &box, size_t from) {
  Requests all = box.Requests();
  return Requests(all.begin() + long(std::min(from, all.size())), all.end());
}

}  // namespace

// The correct code opens the window however the prompt is closed, even by Escape or the close box.
// A code one character too short or too long, or no code at all, never opens it. ModalDriver runs
// each expected handler when its modal dialog appears.
TEST(AdminPrompt, OpensTheWindowWhenTheCodeIsThereHoweverThePromptCloses) {
  enum class Close { OkButton, Enter, CloseBox, Escape };
  struct Case {
    const char *typed;
    Close how;
    bool opens;
  } cases[] = {
      {"531904", Close::CloseBox, true}, {"531904", Close::Enter, true},    {"531904", Close::OkButton, true},
      {"531904", Close::Escape, true},   {"53190", Close::OkButton, false}, {"5319045", Close::Enter, false},
      {"", Close::CloseBox, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " closed by " << int(c.how));
    MessageRecorder rec;
    ModalDriver driver;
    bool opened = false;
    QString portsShown;
    QPointer<PasswordDialog> prompt;
    bool promptAnswered = false;
    driver.Expect<PasswordDialog>([&](PasswordDialog *d) {
      prompt = d;
      QTest::keyClicks(d->password, QString::fromLatin1(c.typed));
      switch (c.how) {
        case Close::OkButton:
          d->okButton->click();
          break;
        case Close::Enter:
          QTest::keyClick(d->password, Qt::Key_Return);
          break;
        case Close::CloseBox:
          d->close();
          break;
        case Close::Escape:
          QTest::keyClick(d, Qt::Key_Escape);
          break;
      }
      promptAnswered = true;
    });
    // With a wrong code no window comes and this step simply expires;
    // a window that came anyway is closed here and fails the case.
    driver.Expect<AdminWindow>([&](AdminWindow *w) {
      opened = true;
      portsShown = Ports(*w);
      w->closeButton->click();
    });
    // The check returns false, so the window keeps its starting values, and NoSession flags any
    // command that still runs. Setting linkTested shows whether the window reached its link check.
    bool linkTested = false;
    // No usable link: the window stays open with its starting values.
    settings::OpenAdvancedSettings(nullptr, {[&] { return linkTested = true, false; }, NoSession});
    // The window comes, if at all, as the prompt closes.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return promptAnswered && (!prompt || !prompt->isVisible()); },
                                       std::chrono::seconds(10)));
    // If the window opened, wait until the driver has run both handlers. Otherwise, make sure no
    // AdminWindow is the active modal widget.
    if (c.opens) {
      EXPECT_TRUE(testsupport::WaitUntil([&] { return driver.idle(); }, std::chrono::seconds(10)));
    } else {
      EXPECT_FALSE(qobject_cast<AdminWindow *>(QApplication::activeModalWidget()));
    }
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(linkTested, c.opens);
    if (c.opens) {
      // With nothing read, the ports show the window's own starting values.
      EXPECT_EQ(portsShown, QStringLiteral("9103|9100|9101|9102"));
    }
    // This link check shows no message, so the whole flow must stay silent.
    EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  }
}

// The password edit has focus on opening and lower-cases typed and inserted text. It masks every
// character, blocks input methods and carries the sensitive-data hint.
TEST(AdminPrompt, MasksLowerCasesAndTakesNoInputMethod) {
  PasswordDialog d(nullptr);
  d.show();
  EXPECT_EQ(d.focusWidget(), d.password);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("管理员认证"));
  EXPECT_EQ(d.prompt->text(), QStringLiteral("请输入管理员密码："));
  EXPECT_EQ(d.okButton->text(), QStringLiteral("确定(&O)"));
  QTest::keyClicks(d.password, QStringLiteral("Ab9XyZ"));
  EXPECT_EQ(d.password->text(), QStringLiteral("ab9xyz"));
  EXPECT_EQ(d.password->displayText(), QStringLiteral("******"));
  d.password->clear();
  d.password->insert(QStringLiteral("PASTED Ä"));  // pasted text too
  EXPECT_EQ(d.password->text(), QStringLiteral("pasted ä"));
  EXPECT_FALSE(d.password->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(d.password->inputMethodHints() & Qt::ImhSensitiveData);
}

// Boxsim is loaded from a state file. The window reads only on show: get_system_info first, then
// get_usb_path. An empty path in the state reads back as an empty edit.
TEST(AdminSettings, ShowsTheBoxValuesWhenItOpens) {
  testsupport::TempDir dir;
  std::ofstream(dir.File("state.json")) << R"({"printmode":2,"heartbeat":1,
    "eth0":{"mac":"02:00:00:00:00:60"},"eth1":{"mac":"02:00:00:00:00:61"},
    "usb0":{"port":"9200","path":"/p/a"},"usb1":{"port":"9201","path":"/p/b"},
    "usb2":{"port":"9202","path":""},"usb3":{"port":"9203","path":"/p/d"}})";
  Boxsim box("127.0.0.60", {"--state", dir.File("state.json")});
  ASSERT_TRUE(box.ready()) << box.Output();
  NetworkLink link("127.0.0.60");
  MessageRecorder rec;
  AdminWindow w(nullptr, link.Context());
  // Before show nothing has been read, so both lists are still at index 0.
  EXPECT_EQ(w.transferMode->currentIndex(), 0);
  EXPECT_EQ(w.heartbeat->currentIndex(), 0);
  w.show();
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  EXPECT_EQ(box.Requests(), (Requests{R"({"cmd":"get_system_info"})", R"({"cmd":"get_usb_path"})"}));
  EXPECT_EQ(w.transferMode->currentText(), QStringLiteral("接收完成后输出到打印机(TF卡)"));
  EXPECT_EQ(w.heartbeat->currentText(), QStringLiteral("开启"));
  EXPECT_EQ(Texts(w, {"edt_eth0_mac", "edt_eth1_mac"}), QStringLiteral("02:00:00:00:00:60|02:00:00:00:00:61"));
  EXPECT_EQ(Ports(w), QStringLiteral("9200|9201|9202|9203"));
  EXPECT_EQ(Paths(w), QStringLiteral("/p/a|/p/b||/p/d"));
}

// The check shows its own warning and refuses the link, so nothing is read. Each save runs the
// same check, which gives exactly two messages.
TEST(AdminSettings, NoLinkLeavesTheStartingValues) {
  MessageRecorder rec;
  AdminWindow w(nullptr, {[] {
                            util::MSGDLG(3, QString(), QStringLiteral("no link"));
                            return false;
                          },
                          NoSession});
  w.show();
  w.saveUsbPorts->click();  // a save stops at the same test
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:no link\n3:no link"));
  EXPECT_EQ(Ports(w), QStringLiteral("9103|9100|9101|9102"));
  EXPECT_EQ(Paths(w), QStringLiteral("|||"));
  EXPECT_EQ(w.transferMode->currentText(), QStringLiteral("直接输出到打印机"));
  EXPECT_EQ(w.heartbeat->currentText(), QStringLiteral("关闭"));
}

// Each case edits controls, clicks one save and expects one success message and exactly one new
// request. Ports go out normalized, so " 9301" becomes "9301" and "+9303" becomes "9303", and the
// unedited port2 sends the 9102 it shows. Paths are JSON-escaped, and the edits left alone send
// the paths the box reported.
TEST(AdminSettings, EachSaveSendsItsRequestAndTheBoxKeepsIt) {
  Boxsim box("127.0.0.61");
  ASSERT_TRUE(box.ready()) << box.Output();
  NetworkLink link("127.0.0.61");
  MessageRecorder rec;
  AdminWindow w(nullptr, link.Context());
  w.show();
  struct Case {
    std::function<void()> edit;
    QPushButton *button;
    const char *request;
  } cases[] = {
      {[&] { w.transferMode->setCurrentIndex(1); }, w.saveTransferMode, R"({"cmd":"set_printmode","printmode":"1"})"},
      // The heartbeat save sends its own list only, whatever the mode shows.
      {[&] { w.heartbeat->setCurrentIndex(0), w.transferMode->setCurrentIndex(2); }, w.saveHeartbeat,
       R"({"cmd":"set_heartbeat","heartbeat":"0"})"},
      {[&] { w.eth0Mac->setText("02:AB:CD:EF:00:01"); }, w.saveEth0Mac,
       R"({"cmd":"set_eth0_mac","mac":"02:AB:CD:EF:00:01"})"},
      {[&] { w.eth1Mac->setText("any text"); }, w.saveEth1Mac, R"({"cmd":"set_eth1_mac","mac":"any text"})"},
      {[&] { w.usbPorts[0]->setText("9300"), w.usbPorts[1]->setText(" 9301"), w.usbPorts[3]->setText("+9303"); },
       w.saveUsbPorts, R"({"cmd":"set_usb_port","port0":"9300","port1":"9301","port2":"9102","port3":"9303"})"},
      {[&] { w.usbPaths[1]->setText("/dev/usb/lp7"), w.usbPaths[2]->setText("C:\\lp\"2"); }, w.saveUsbPaths,
       R"({"cmd":"set_usb_path","usb0":"/dev/usb/lp0","usb1":"/dev/usb/lp7","usb2":"C:\\lp\"2","usb3":"/dev/usb/lp3"})"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request);
    rec.Clear();
    // The request count is taken before the edit, so Since returns only this save's request.
    const size_t before = box.Requests().size();
    c.edit();
    c.button->click();
    EXPECT_EQ(rec.Summary(), kSaved);
    EXPECT_EQ(Since(box, before), Requests{c.request});
  }

  // A second window reads back what was saved.
  rec.Clear();
  // A new window gets a new session, so its values come from the box and not from the first
  // window.
  AdminWindow again(nullptr, link.Context());
  again.show();
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  EXPECT_EQ(again.transferMode->currentIndex(), 1);
  EXPECT_EQ(again.heartbeat->currentIndex(), 0);
  EXPECT_EQ(Texts(again, {"edt_eth0_mac", "edt_eth1_mac"}), QStringLiteral("02:AB:CD:EF:00:01|any text"));
  EXPECT_EQ(Ports(again), QStringLiteral("9300|9301|9102|9303"));
  EXPECT_EQ(Paths(again), QStringLiteral("/dev/usb/lp0|/dev/usb/lp7|C:\\lp\"2|/dev/usb/lp3"));
}

// The box runs with one Ethernet port. An empty MAC edit warns at level 3, and a bad port warns at
// level 4 with a period added. None of these reaches the box, so the request log stays unchanged.
TEST(AdminSettings, InputChecksStopBeforeAnythingIsSent) {
  Boxsim box("127.0.0.62", {"--no-eth1"});
  ASSERT_TRUE(box.ready()) << box.Output();
  NetworkLink link("127.0.0.62");
  MessageRecorder rec;
  AdminWindow w(nullptr, link.Context());
  w.show();
  // A box with one Ethernet port: the ETH1 edit stays empty.
  EXPECT_EQ(w.eth1Mac->text(), QString());
  EXPECT_FALSE(w.eth0Mac->text().isEmpty());
  const size_t before = box.Requests().size();
  w.saveEth1Mac->click();
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:请输入MAC地址"));
  rec.Clear();
  w.eth0Mac->clear();
  w.saveEth0Mac->click();
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:请输入MAC地址"));
  rec.Clear();
  w.usbPorts[2]->setText(QStringLiteral("91a"));
  w.saveUsbPorts->click();
  EXPECT_EQ(rec.Summary(), QStringLiteral("4:USB2 port number '91a' is not a valid integer."));
  EXPECT_EQ(Since(box, before), Requests{});
}

// The two port lists tell the outcomes apart. 9103|9100|9101|9102 is the window's start, while
// 9100|9101|9102|9103 is boxsim's reply, so it shows get_system_info succeeded. For example, when
// the box closes on get_usb_path, both requests are logged and the ports from the first read stay.
TEST(AdminSettings, ReadFailuresAndBrokenReplies) {
  struct Case {
    std::vector<const char *> boxOptions;
    std::vector<QString> hosts;  // one per command, the last repeating
    QString messages;
    size_t requests;
    QString ports;
  } cases[] = {
      // Nothing listens: one warning, that it cannot be reached.
      {{}, {"127.0.0.69"}, kCannotConnect, 0, "9103|9100|9101|9102"},
      // The box goes away between the two reads: the values read so far stay.
      {{"--misbehave", "close", "--misbehave-only", "get_usb_path"},
       {"127.0.0.63"},
       "4:The print server closed the connection without answering.",
       2,
       "9100|9101|9102|9103"},
      // A box that takes the request and says nothing: the read's own text.
      {{"--misbehave", "silent"}, {"127.0.0.63"}, "3:获取系统信息失败，请重试。", 1, "9103|9100|9101|9102"},
      // A reply without heartbeat: the reading stops there, get_usb_path is not
      // sent.
      {{"--reply", R"(get_system_info={"printmode":1,"eth0":{"mac":"x"}})"},
       {"127.0.0.63"},
       "4:The reply has no field \"heartbeat\".",
       1,
       "9103|9100|9101|9102"},
      {{"--reply", R"(get_usb_path={"usb0":"a","usb1":"b","usb2":"c"})"},
       {"127.0.0.63"},
       "4:The reply has no field \"usb3\".",
       2,
       "9100|9101|9102|9103"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.messages.toStdString());
    // Every case reuses one address one after another. Each Boxsim is destroyed at the end of its
    // loop pass, which stops its process before the next one starts.
    Boxsim box("127.0.0.63", std::vector<std::string>(c.boxOptions.begin(), c.boxOptions.end()));
    ASSERT_TRUE(box.ready()) << box.Output();
    NetworkLink link(c.hosts);
    MessageRecorder rec;
    AdminWindow w(nullptr, link.Context());
    w.show();
    EXPECT_EQ(rec.Summary().toStdString(), c.messages.toStdString());
    EXPECT_EQ(box.Requests().size(), c.requests);
    EXPECT_EQ(Ports(w), c.ports);
  }
}

// The window is never shown, so nothing is read first. The MAC edits are filled so their input
// checks pass and every save reaches the link.
TEST(AdminSettings, EverySaveOverALinkThatCannotOpenFails) {
  NetworkLink link("127.0.0.64");  // nothing listens here
  MessageRecorder rec;
  AdminWindow w(nullptr, link.Context());
  w.eth0Mac->setText(QStringLiteral("m0"));
  w.eth1Mac->setText(QStringLiteral("m1"));
  for (QPushButton *b :
       {w.saveTransferMode, w.saveHeartbeat, w.saveEth0Mac, w.saveEth1Mac, w.saveUsbPorts, w.saveUsbPaths}) {
    SCOPED_TRACE(b->objectName().toStdString());
    rec.Clear();
    b->click();
    EXPECT_EQ(rec.Summary(), kCannotConnect) << "one warning for a box that cannot be reached";
  }
}
