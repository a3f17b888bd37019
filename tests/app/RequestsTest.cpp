// The main window works in requests: each runs off the window's thread and
// comes back to the box it was started for; a box runs one at a time, with
// its controls disabled meanwhile; Cancel and quitting end a request at once.
// Every case here waits on boxsim answering late or not at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "PageFields.h"
#include "WindowIdle.h"
#include "app/BoxRequests.h"
#include "app/MainWindow.h"
#include "app/MessageBoxPresenter.h"
#include "app/ProgressWindow.h"
#include "util/MsgDlg.h"
#include "util/Requests.h"

using testsupport::Boxsim;
using testsupport::MessageRecorder;

namespace {

struct Window {
  // Not shown: the main window's large pictures would bring in Qt's image
  // threads, which a thread checker cannot follow; the progress window shows.
  explicit Window(const std::string &address) {
    w->firstConnectTimer->stop();
    w->ConnectTo(protocol::LinkKind::Network, QString::fromStdString(address));
  }
  QPushButton *Button(const char *name) const { return w->findChild<QPushButton *>(QString::fromLatin1(name)); }
  // Saves ETH1 with DHCP: nothing on the page to check first.
  void SaveEth1() {
    testsupport::Choose(*w, QStringLiteral("cbb_eth1_dhcp"), 1);
    Button("btn211")->click();
  }
  std::unique_ptr<app::MainWindow> w = std::make_unique<app::MainWindow>();
};

bool Got(const Boxsim &box, const std::string &command) {
  const auto requests = box.Requests();
  return std::any_of(requests.begin(), requests.end(),
                     [&](const std::string &r) { return r.find("\"cmd\":\"" + command + "\"") != std::string::npos; });
}

}  // namespace

// Box A answers its ETH1 save late; meanwhile the window connects to box B.
// The restart that follows A's answer goes to A, and B gets no command of
// A's. The follow that then waits for A to go is cancelled at once.
TEST(Requests, AnAnswerActsOnTheBoxThatWasAsked) {
  Boxsim a("127.0.0.150", {"--misbehave", "late:1500", "--misbehave-only", "set_eth1_config"});
  Boxsim b("127.0.0.151");
  ASSERT_TRUE(a.ready()) << a.Output();
  ASSERT_TRUE(b.ready()) << b.Output();
  MessageRecorder rec;
  Window win("127.0.0.150");
  win.SaveEth1();
  ASSERT_TRUE(win.w->Requests().AnyRunning());
  win.w->ConnectTo(protocol::LinkKind::Network, QStringLiteral("127.0.0.151"));
  EXPECT_TRUE(win.Button("btn211")->isEnabled()) << "box B has nothing running";
  // A's answer: "restart it now?" is answered yes, and the follow starts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Got(a, "reboot"); }, 15000)) << rec.Summary().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->Progress() != nullptr; }, 5000));
  QElapsedTimer took;
  took.start();
  win.w->Progress()->cancelButton->click();
  EXPECT_TRUE(testsupport::WaitUntilIdle(*win.w, 5000));
  EXPECT_LT(took.elapsed(), 1000);
  EXPECT_FALSE(Got(b, "reboot"));
  EXPECT_FALSE(Got(b, "set_eth1_config"));
  EXPECT_EQ(win.w->PanelText(1), QStringLiteral("127.0.0.151"));
}

// While a request runs for the box, what would send to it is disabled: a
// second click does nothing and says nothing; afterwards it is enabled.
TEST(Requests, ASecondClickDuringAWaitFindsTheControlDisabled) {
  Boxsim box("127.0.0.152", {"--misbehave", "late:1500", "--misbehave-only", "set_eth1_config"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  rec.Answer({util::kMsgResultOk, util::kMsgResultCancel});  // saved; no restart
  Window win("127.0.0.152");
  win.SaveEth1();
  for (const char *name : {"btn211", "btn_refresh", "btn2", "btn21", "btn6", "btn1", "btn2111", "btn32"})
    EXPECT_FALSE(win.Button(name)->isEnabled()) << name;
  win.Button("btn211")->click();
  win.Button("btn_refresh")->click();
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  ASSERT_TRUE(testsupport::WaitUntilIdle(*win.w));
  EXPECT_TRUE(win.Button("btn211")->isEnabled());
  const auto requests = box.Requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string &r) { return r.find("set_eth1_config") != std::string::npos; }),
            1);
  EXPECT_EQ(rec.messages().size(), 2u) << rec.Summary().toStdString();  // saved, and the restart question
}

// Cancel in the progress window ends a request to a silent box at once and
// says that the command went out; the page keeps what it showed.
TEST(Requests, CancelEndsTheWaitAndSaysWhatWasSent) {
  Boxsim box("127.0.0.153", {"--misbehave", "silent"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Window win("127.0.0.153");
  testsupport::SetFieldText(*win.w, QStringLiteral("edt_name"), QStringLiteral("kept"));
  win.Button("btn_refresh")->click();
  ASSERT_NE(win.w->Progress(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Got(box, "get_system_info"); }, 5000));
  QElapsedTimer took;
  took.start();
  win.w->Progress()->cancelButton->click();
  ASSERT_TRUE(testsupport::WaitUntilIdle(*win.w, 5000));
  EXPECT_LT(took.elapsed(), 200 + 300);  // the socket is closed at once; the rest is the test's own loop
  EXPECT_EQ(rec.Summary(),
            QString::number(util::kMsgInfo) +
                QStringLiteral(":Cancelled after the command was sent: the print server may have carried it out."));
  EXPECT_EQ(testsupport::FieldText(*win.w, QStringLiteral("edt_name")), QStringLiteral("kept"));
  EXPECT_EQ(win.w->Progress(), nullptr);
}

// A setting that went out and was not answered in time: the box may have
// taken it, and the user is offered a Refresh, which asks the box again.
TEST(Requests, AnUnansweredSettingOffersARefresh) {
  Boxsim box("127.0.0.154", {"--misbehave", "silent", "--misbehave-only", "set_eth1_config"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Window win("127.0.0.154");
  win.SaveEth1();
  ASSERT_TRUE(testsupport::WaitUntilIdle(*win.w));
  ASSERT_EQ(rec.messages().size(), 1u) << rec.Summary().toStdString();
  EXPECT_EQ(rec.messages()[0].kind, util::kMsgConfirm);
  EXPECT_TRUE(
      rec.messages()[0].text.startsWith(QStringLiteral("The print server did not answer within 5 s. "
                                                       "The print server may have taken the setting")))
      << rec.messages()[0].text.toStdString();
  EXPECT_TRUE(Got(box, "get_system_info")) << "the Refresh the user asked for";
}

// Closing the window while a request waits: nothing joins the worker, and
// the worker ends at once because its socket is closed with the request.
TEST(Requests, QuittingDuringAWaitEndsEveryWorkerAtOnce) {
  Boxsim box("127.0.0.155", {"--misbehave", "silent"});
  ASSERT_TRUE(box.ready()) << box.Output();
  const struct {
    const char *what;
    std::function<void(Window &)> start;
  } cases[] = {
      {"an exchange", [](Window &win) { win.Button("btn_refresh")->click(); }},
      {"an address follow",
       [](Window &win) {
         // The save is answered (not the silent command), the restart is
         // wanted, and the follow then asks the silent box for its serial.
         win.SaveEth1();
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Boxsim answering("127.0.0.156", {"--misbehave", "silent", "--misbehave-only", "get_system_info"});
    ASSERT_TRUE(answering.ready()) << answering.Output();
    MessageRecorder rec;
    Window win(std::string(c.what) == std::string("an exchange") ? "127.0.0.155" : "127.0.0.156");
    c.start(win);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Got(box, "get_system_info") || Got(answering, "get_system_info"); }, 10000));
    QElapsedTimer took;
    took.start();
    win.w->close();
    win.w.reset();
    EXPECT_LT(took.elapsed(), 200) << "the window waited for its work";
    EXPECT_TRUE(util::Requests::WaitForWorkersToEnd(1000));
    EXPECT_LT(took.elapsed(), 1000);
  }
}

// A request's question goes to a real message box on the window's thread
// while the request waits on its own; the answer, a click that comes later,
// reaches it, and what it asked about then happens.
TEST(Requests, AQuestionFromARequestIsAnsweredByAClickThatComesLater) {
  Boxsim box("127.0.0.158");
  ASSERT_TRUE(box.ready()) << box.Output();
  app::MessageBoxPresenter presenter;
  util::MessagePresenter *previous = util::SetMessagePresenter(&presenter);
  Window win("127.0.0.158");
  win.SaveEth1();
  // The save's notice, then "restart it now?" from the follow's thread:
  // each box is answered with OK once it is up.
  QStringList asked;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The follow's progress window is up too: the box is looked for
        // among the windows, not taken as the modal one shown last.
        for (QWidget *window : QApplication::topLevelWidgets()) {
          auto *shown = qobject_cast<QMessageBox *>(window);
          if (shown && shown->isVisible() && !asked.contains(shown->text())) {
            asked << shown->text();
            shown->button(QMessageBox::Ok)->click();
            break;
          }
        }
        return Got(box, "reboot");
      },
      20000))
      << asked.join(QLatin1Char('|')).toStdString() << box.Output();
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const QString &text) {
    return text.contains(QLatin1String("Restart it now?"));
  })) << asked.join(QLatin1Char('|')).toStdString();
  // The follow goes on waiting for the box; the window closing ends it.
  win.w->close();
  win.w.reset();
  EXPECT_TRUE(util::Requests::WaitForWorkersToEnd(5000));
  util::SetMessagePresenter(previous);
}
