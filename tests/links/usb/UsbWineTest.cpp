// The USB link built for Windows, under Wine. No USB device exists here: the
// search is fed interface paths of its own, and the box's device is a named
// pipe the test serves, opened, read and written by the port with the same
// overlapped calls as a device interface.
#include <gtest/gtest.h>
#include <windows.h>

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "TempDir.h"
#include "WaitUntil.h"
#include "links/usb/UsbLink.h"
#include "platform/Wakeup.h"
#include "protocol/Frame.h"

using namespace std::chrono_literals;
using links::UsbDevicePort;

namespace {

const QString kClass = QStringLiteral("#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");

// The box's end of the device: the server end of a named pipe with small
// buffers, so that a device that stops taking bytes is easily made. Every
// wait is bounded.
class PipeBox {
 public:
  PipeBox() {
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("\\\\.\\pipe\\ruze-usb-test-%1-%2").arg(::GetCurrentProcessId()).arg(++serial);
    pipe_ = ::CreateNamedPipeW(reinterpret_cast<const wchar_t *>(name_.utf16()),
                               PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    connect_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!::ConnectNamedPipe(pipe_, &connect_) && ::GetLastError() == ERROR_PIPE_CONNECTED) ::SetEvent(connect_.hEvent);
  }
  ~PipeBox() {
    Unplug();
    ::CloseHandle(event_);
    ::CloseHandle(connect_.hEvent);
  }
  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE && event_ && connect_.hEvent; }
  const QString &name() const { return name_; }
  bool Connected(DWORD ms = 5000) const { return ::WaitForSingleObject(connect_.hEvent, ms) == WAIT_OBJECT_0; }

  // The next n bytes the port wrote, or what came before the bound.
  QByteArray Read(int n, DWORD ms = 5000) {
    QByteArray got;
    while (got.size() < n) {
      char buf[4096];
      const DWORD came = Transfer([&](OVERLAPPED *ov) { return ::ReadFile(pipe_, buf, sizeof buf, nullptr, ov); }, ms);
      if (came == 0) break;
      got.append(buf, int(came));
    }
    return got;
  }
  bool Write(const QByteArray &bytes, DWORD ms = 5000) {
    return Transfer(
               [&](OVERLAPPED *ov) { return ::WriteFile(pipe_, bytes.constData(), DWORD(bytes.size()), nullptr, ov); },
               ms) == DWORD(bytes.size());
  }
  // As if the box were pulled out.
  void Unplug() {
    if (pipe_ == INVALID_HANDLE_VALUE) return;
    ::CancelIoEx(pipe_, nullptr);
    ::CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }

 private:
  template <typename Start>
  DWORD Transfer(Start start, DWORD ms) {
    OVERLAPPED ov{};
    ov.hEvent = event_;
    ::ResetEvent(event_);
    if (!start(&ov) && ::GetLastError() != ERROR_IO_PENDING) return 0;
    DWORD n = 0;
    if (::WaitForSingleObject(event_, ms) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe_, &ov);
      ::GetOverlappedResult(pipe_, &ov, &n, TRUE);
      return n;
    }
    return ::GetOverlappedResult(pipe_, &ov, &n, FALSE) ? n : 0;
  }

  QString name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  OVERLAPPED connect_{};
};

// Everything the port's reader handed over, in order.
struct Received {
  std::mutex m;
  QByteArray bytes;
  UsbDevicePort::Receiver receiver() {
    return [this](const uint8_t *p, std::size_t n) {
      const std::lock_guard<std::mutex> hold(m);
      bytes.append(reinterpret_cast<const char *>(p), qsizetype(n));
    };
  }
  QByteArray Get() {
    const std::lock_guard<std::mutex> hold(m);
    return bytes;
  }
};

// A port named to a fresh pipe box, found and opened, the box's end
// connected.
struct OpenedPort {
  PipeBox box;
  Received in;
  UsbDevicePort port{{}, in.receiver()};
  QString problem;
  bool opened = false;
  OpenedPort() {
    port.SetDeviceNode(box.name());
    port.Search();
    opened = box.ok() && port.Found() && port.Open(problem) && box.Connected();
  }
};

TEST(UsbSearchOnWindows, TheFirstInterfaceOfTheBoxIsTakenInTheSystemsOrder) {
  const QString box1 = QStringLiteral("\\\\?\\usb#vid_0525&pid_a4a8#SN1") + kClass;
  const QString box2 = QStringLiteral("\\\\?\\usb#vid_0525&pid_a4a8#SN2") + kClass;
  const QString mouse = QStringLiteral("\\\\?\\usb#vid_046d&pid_c52b#5&1a2b&0&2") + kClass;
  const QString upper = QStringLiteral("\\\\?\\USB#VID_0525&PID_A4A8#SN3") + kClass;
  const QString composite = QStringLiteral("\\\\?\\usb#vid_0525&pid_a4a8&mi_00#6&2c&0&0000") + kClass;
  const QString otherProduct = QStringLiteral("\\\\?\\usb#vid_0525&pid_a4a9#SN4") + kClass;
  const struct {
    QStringList present;
    QString found;  // empty: not found
  } cases[] = {
      {{mouse, box1, box2}, box1}, {{box2, box1}, box2},        {{upper}, upper},
      {{composite}, composite},    {{otherProduct, mouse}, {}}, {{}, {}},
  };
  for (const auto &c : cases) {
    UsbDevicePort port({[&] { return c.present; }}, {});
    port.Search();
    EXPECT_EQ(port.Found(), !c.found.isEmpty()) << c.present.join(u' ').toStdString();
    if (port.Found()) {
      EXPECT_EQ(port.Node(), c.found);
    }
  }
  // The set-up library itself: under Wine there is no USB device to list.
  std::vector<links::UsbDevicePath> system;
  links::UsbDeviceSearch().SearchDevice(system);
  for (const auto &d : system) EXPECT_NE(d.ids, QStringLiteral("vid_0525&pid_a4a8")) << d.node.toStdString();
}

TEST(UsbPortOnWindows, FramesGoOutWholeAndChunksComeInInOrder) {
  OpenedPort t;
  ASSERT_TRUE(t.opened) << t.problem.toStdString();
  PipeBox &box = t.box;
  UsbDevicePort &port = t.port;
  // Larger than the pipe's buffer: it goes out in several transfers.
  const QByteArray request = protocol::BuildFrame(QByteArray(10000, 'r'));
  std::thread reading([&] { EXPECT_EQ(box.Read(int(request.size())), request); });
  EXPECT_EQ(port.Write(request), UsbDevicePort::Io::Done);
  reading.join();

  QByteArray sent;
  for (const QByteArray &chunk : {QByteArray("\xaa\x55", 2), QByteArray(3000, 'a'), QByteArray(5000, 'b')}) {
    ASSERT_TRUE(box.Write(chunk));
    sent += chunk;
  }
  EXPECT_TRUE(testsupport::WaitUntil([&] { return t.in.Get().size() >= sent.size(); }, 5s));
  EXPECT_EQ(t.in.Get(), sent);
  EXPECT_TRUE(port.ReaderAlive());
}

TEST(UsbPortOnWindows, AWriteTheDeviceDoesNotTakeEndsAtItsBoundOrAtOnceWhenCancelled) {
  OpenedPort t;  // its box never reads
  ASSERT_TRUE(t.opened) << t.problem.toStdString();
  UsbDevicePort &port = t.port;
  const QByteArray big(256 * 1024, 'x');
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(port.Write(big), UsbDevicePort::Io::TimedOut);
  EXPECT_GE(clock.elapsed(), UsbDevicePort::kWriteWaitMs - 50);
  EXPECT_LT(clock.elapsed(), UsbDevicePort::kWriteWaitMs + 2000);

  platform::Wakeup cancel;
  std::thread canceller([&] { cancel.Signal(); });
  clock.restart();
  EXPECT_EQ(port.Write(big, &cancel), UsbDevicePort::Io::Cancelled);
  canceller.join();
  EXPECT_LT(clock.elapsed(), 1000);
  // Cleared, the wake-up no longer ends a write.
  cancel.Clear();
  clock.restart();
  EXPECT_EQ(port.Write(big, &cancel), UsbDevicePort::Io::TimedOut);
  EXPECT_GE(clock.elapsed(), UsbDevicePort::kWriteWaitMs - 50);
}

TEST(UsbPortOnWindows, CloseEndsTheWaitingReaderAndAnUnpluggedDeviceEndsItByItself) {
  {
    OpenedPort t;
    ASSERT_TRUE(t.opened) << t.problem.toStdString();
    QElapsedTimer clock;
    clock.start();
    t.port.Close();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(t.port.IsOpen());
    EXPECT_EQ(t.port.Write("x"), UsbDevicePort::Io::Failed);
  }
  OpenedPort t;
  ASSERT_TRUE(t.opened) << t.problem.toStdString();
  EXPECT_TRUE(t.port.ReaderAlive());
  t.box.Unplug();
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !t.port.ReaderAlive(); }, 5s));
  EXPECT_TRUE(t.port.IsOpen()) << "the port stays open until the presence poll closes it";
  EXPECT_EQ(t.port.Write("x"), UsbDevicePort::Io::Failed);
}

TEST(UsbPortOnWindows, AnOpenFailureNamesTheDeviceAndTheSystemsReason) {
  const testsupport::TempDir dir;
  const QString file = QString::fromStdString(dir.File("not-a-device"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString nobody = QStringLiteral("\\\\.\\pipe\\ruze-usb-test-nobody-here");
  const struct {
    QString node;
    QString problem;  // the whole text, or its start when the system's reason follows
    bool reasonFollows;
  } cases[] = {
      {nobody, QStringLiteral("Cannot open the print server's USB device %1: ").arg(nobody), true},
      {file, QStringLiteral("Cannot open the print server's USB device %1: it is not a device.").arg(file), false},
  };
  for (const auto &c : cases) {
    UsbDevicePort port({}, {});
    port.SetDeviceNode(c.node);
    port.Search();
    QString problem;
    EXPECT_FALSE(port.Open(problem));
    if (c.reasonFollows) {
      EXPECT_TRUE(problem.startsWith(c.problem)) << problem.toStdString();
      EXPECT_TRUE(problem.endsWith(QLatin1Char('.')) && problem.size() > c.problem.size() + 1)
          << "no reason: " << problem.toStdString();
    } else {
      EXPECT_EQ(problem, c.problem);
    }
    EXPECT_FALSE(port.IsOpen());
  }
}

// The whole link through the pipe: the presence poll opens it, a request is
// answered, and a request the box does not answer is cancelled at once.
TEST(UsbLinkOnWindows, ThePollOpensTheDeviceAndAnExchangeIsAnsweredOrCancelled) {
  PipeBox box;
  ASSERT_TRUE(box.ok());
  auto link = std::make_shared<links::UsbLink>();
  link->Port().SetDeviceNode(box.name());
  const links::UsbLink::Presence presence = link->PresencePoll();
  EXPECT_EQ(presence.status, QStringLiteral("USB"));
  EXPECT_TRUE(presence.problem.isEmpty()) << presence.problem.toStdString();
  ASSERT_TRUE(link->Port().IsOpen());
  ASSERT_TRUE(box.Connected());

  const QByteArray request = protocol::BuildFrame(R"({"cmd":"get_system_info"})");
  const QByteArray reply = protocol::BuildFrame(R"({"software":"20220331.1"})");
  std::thread boxSide([&] {
    EXPECT_EQ(box.Read(int(request.size())), request);
    EXPECT_TRUE(box.Write(reply));
  });
  const protocol::LinkAnswer answer = link->Exchange(request, 5000ms);
  boxSide.join();
  EXPECT_EQ(answer.outcome, protocol::Outcome::Ok) << answer.message.toStdString();
  EXPECT_EQ(answer.bytes, reply);

  std::thread asking([&] {
    const protocol::LinkAnswer cancelled = link->Exchange(request, 20000ms);
    EXPECT_EQ(cancelled.outcome, protocol::Outcome::Cancelled);
  });
  EXPECT_EQ(box.Read(int(request.size())), request);
  QElapsedTimer clock;
  clock.start();
  link->Cancel();
  asking.join();
  EXPECT_LT(clock.elapsed(), 1000);
}

}  // namespace
