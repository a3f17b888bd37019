#pragma once
// The USB link: the box's printer-class device, its presence poll behind
// status bar panel 0, and the exchange of one frame. The reader thread feeds
// the reply straight into the receive area, so an exchange may run on any
// thread; the presence poll (window's thread) stands aside while one runs.
//
// The device is a byte stream with no way to tell which request a reply
// answers. A reply that comes after its wait would pass for the next
// request's, so after a request that got no whole reply the next one first
// waits for that late reply (at most kLateReplyGrace after the first one
// gave up, and until the device has been quiet for kQuiet) and drops it;
// whatever is in the receive area when a request goes out is dropped too.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "links/usb/UsbDevicePort.h"
#include "protocol/Frame.h"
#include "protocol/FrameReader.h"
#include "protocol/Link.h"

namespace links {

class UsbLink : public protocol::Link {
 public:
  // Room for the longest reply frame and a few bytes of anything after it.
  static constexpr uint32_t kRecvBufSize = protocol::kRecvBufferSize + 1024;
  static constexpr std::chrono::milliseconds kLateReplyGrace{1000};
  static constexpr std::chrono::milliseconds kQuiet{100};

  explicit UsbLink(UsbPaths paths = {});
  ~UsbLink() override;
  UsbLink(const UsbLink &) = delete;
  UsbLink &operator=(const UsbLink &) = delete;

  protocol::LinkKind Kind() const override { return protocol::LinkKind::Usb; }
  // Drops what is left of an earlier request's reply, sends the frame and
  // waits up to replyWait for the magic and the header's size payload bytes.
  // NotConnected without sending when the box is not present; Cancelled
  // when Cancel ended it.
  protocol::LinkAnswer Exchange(const QByteArray &frame, std::chrono::milliseconds replyWait) override;
  // Any thread: ends the exchange running now within a few milliseconds
  // (Cancelled). An exchange that starts later runs as usual.
  void Cancel();

 protected:
  // A request's cancellation ends the exchange as Cancel does.
  void Interrupt() override { Cancel(); }

 public:
  // True while an exchange runs (from its start until it returns).
  bool ExchangeRunning();

  // The presence poll, run every second: finds the box, opens or closes the
  // link, and returns the text for status bar panel 0 ("USB" or empty) and
  // a problem to tell the user, if any. A failure to open is returned once
  // per plug-in and tried again on every later poll. A box whose printer
  // device the kernel has not made (yet) is present but not ready: the driver
  // may still be probing, so only after kNotReadyPolls polls in a row is that
  // reported, once. While an exchange runs the poll changes nothing.
  static constexpr int kNotReadyPolls = 5;
  struct Presence {
    QString status;   // "USB" or empty
    QString problem;  // to tell the user once; usually empty
  };
  Presence PresencePoll();
  QString StatusText() const { return statusText_; }

  bool printerFound() const { return port_.Found(); }
  // The device, for the command-line tool's named node and for tests.
  UsbDevicePort &Port() { return port_; }
  // Bytes in the receive area now (tests watch the reader fill it).
  std::size_t Buffered();

 private:
  using Clock = std::chrono::steady_clock;
  void Received(const uint8_t *bytes, std::size_t length);
  // Waits, with recvMutex_ held by hold, for a late reply to the last
  // request and drops it. False when cancelled.
  bool DropLateReply(std::unique_lock<std::mutex> &hold);
  // text, or nothing when it was returned already for this plug-in.
  QString FirstTime(const QString &text);
  static QString DeviceMissingText(const QString &node);

  std::mutex exchange_;  // held by a running exchange; the poll only tries it
  std::mutex recvMutex_;
  std::condition_variable recvChanged_;  // bytes came, or Cancel
  // The receive area: the chunks of the current reply as they came.
  protocol::FrameReader recv_{kRecvBufSize};
  uint64_t receivedBytes_ = 0;  // every byte the reader handed over
  bool running_ = false;        // an exchange runs (Cancel applies to it)
  bool cancelled_ = false;
  platform::Wakeup cancel_;  // wakes a write that waits for the device
  // Set when a request went out and no whole reply came: until when its
  // late reply is waited for (the time-out plus kLateReplyGrace).
  bool replyOwed_ = false;
  Clock::time_point owedUntil_{};

  UsbDevicePort port_;  // last: its reader calls Received until it is closed
  QString statusText_;
  QString reportedError_;
  int notReadyPolls_ = 0;  // polls in a row that found the box without its device
};

}  // namespace links
