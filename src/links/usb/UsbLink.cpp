#include "links/usb/UsbLink.h"

#include <QCoreApplication>
#include <algorithm>

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(UsbLink)
};

}  // namespace

UsbLink::UsbLink(UsbPaths paths)
    : port_(std::move(paths), [this](const uint8_t *bytes, std::size_t length) { Received(bytes, length); }) {}

UsbLink::~UsbLink() { port_.Close(); }

void UsbLink::Received(const uint8_t *bytes, std::size_t length) {
  {
    const std::lock_guard<std::mutex> hold(recvMutex_);
    recv_.Feed(bytes, length);
    receivedBytes_ += length;
  }
  recvChanged_.notify_all();
}

std::size_t UsbLink::Buffered() {
  const std::lock_guard<std::mutex> hold(recvMutex_);
  return recv_.Size();
}

void UsbLink::Cancel() {
  {
    const std::lock_guard<std::mutex> hold(recvMutex_);
    if (!running_) return;
    cancelled_ = true;
    cancel_.Signal();
  }
  recvChanged_.notify_all();
}

bool UsbLink::ExchangeRunning() {
  const std::lock_guard<std::mutex> hold(recvMutex_);
  return running_;
}

bool UsbLink::DropLateReply(std::unique_lock<std::mutex> &hold) {
  if (!replyOwed_) return true;
  // Waits for the first byte until the grace ends, then for as long as
  // bytes keep coming, each pause up to kQuiet; a device that never falls
  // quiet is given up on after one more grace.
  const auto hardEnd = std::max(owedUntil_, Clock::now()) + kLateReplyGrace;
  uint64_t seen = receivedBytes_;
  bool anyCame = recv_.Size() > 0;
  for (;;) {
    const auto until = std::min(anyCame ? Clock::now() + kQuiet : owedUntil_, hardEnd);
    const bool changed = recvChanged_.wait_until(hold, until, [&] { return cancelled_ || receivedBytes_ != seen; });
    if (cancelled_) return false;
    if (!changed) break;  // quiet, or no late reply within the grace
    seen = receivedBytes_;
    anyCame = true;
    if (Clock::now() >= hardEnd) break;
  }
  replyOwed_ = false;
  return true;
}

protocol::LinkAnswer UsbLink::Exchange(const QByteArray &frame, std::chrono::milliseconds replyWait) {
  using protocol::LinkAnswer;
  using protocol::Outcome;
  using State = protocol::FrameReader::State;
  const std::lock_guard<std::mutex> exclusive(exchange_);
  std::unique_lock<std::mutex> hold(recvMutex_);
  running_ = true;
  cancelled_ = false;
  cancel_.Clear();
  struct EndRun {
    bool &running;
    ~EndRun() { running = false; }
  } endRun{running_};
  const LinkAnswer cancelledUnsent{Outcome::Cancelled, {}, Tr::tr("Cancelled; nothing was sent to the print server")};
  const LinkAnswer cancelled{Outcome::Cancelled, {}, Tr::tr("Cancelled; the request had gone to the print server")};
  // A request cancelled before this exchange was marked running: Cancel
  // found nothing to end, so it is seen here.
  if (Watching().Cancelled()) return cancelledUnsent;

  if (!printerFound() || !port_.IsOpen()) {
    recv_.Clear();
    return {Outcome::NotConnected,
            {},
            Tr::tr("USB is not connected or not recognized, please check and "
                   "try again")};
  }
  if (!DropLateReply(hold)) return cancelledUnsent;
  // Nothing from before this request counts.
  recv_.Clear();
  hold.unlock();
  const UsbDevicePort::Io sent = port_.Write(frame, &cancel_);
  hold.lock();
  if (sent != UsbDevicePort::Io::Done) {
    // A frame cut short may still make the box answer something.
    replyOwed_ = true;
    owedUntil_ = Clock::now() + kLateReplyGrace;
    if (sent == UsbDevicePort::Io::Cancelled || cancelled_) return cancelled;
    if (sent == UsbDevicePort::Io::TimedOut)
      return {Outcome::LinkFailed, {}, Tr::tr("Sending to the print server timed out")};
    return {Outcome::LinkFailed, {}, Tr::tr("Sending to the print server failed")};
  }
  const std::size_t capacity = protocol::kRecvBufferSize;
  // Bytes that are no frame may be followed by nothing better: the wait runs
  // to its end, as for silence.
  const bool settled = recvChanged_.wait_for(hold, replyWait, [&] {
    if (cancelled_) return true;
    const State st = recv_.Check(capacity);
    return st == State::Whole || st == State::TooLong;
  });
  if (cancelled_ || !settled) {
    replyOwed_ = true;
    owedUntil_ = Clock::now() + kLateReplyGrace;
    if (cancelled_) return cancelled;
    return {Outcome::NoReply, {}, protocol::NoReplyText(replyWait)};
  }
  // A frame larger than capacity could never be handed over whole.
  if (recv_.Check(capacity) == State::TooLong) return {Outcome::ReplyTooLong, {}, protocol::ReplyTooLongText()};
  const std::size_t len = std::min<std::size_t>(recv_.Size(), capacity);
  return {Outcome::Ok, QByteArray(reinterpret_cast<const char *>(recv_.Data()), int(len)), {}};
}

UsbLink::Presence UsbLink::PresencePoll() {
  // An exchange on another thread uses the device: look again next time.
  std::unique_lock<std::mutex> idle(exchange_, std::try_to_lock);
  if (!idle.owns_lock()) return {statusText_, {}};
  QString problem;
  port_.Search();
  if (!port_.Found()) {
    statusText_.clear();
    reportedError_.clear();
    notReadyPolls_ = 0;
    return {statusText_, problem};
  }
  statusText_ = QStringLiteral("USB");
  // A reader that ended on a device error leaves a dead link behind.
  if (port_.IsOpen() && !port_.ReaderAlive()) port_.Close();
  const QString node = port_.Node();
  if (!port_.IsOpen() && !port_.NodeExists()) {
    if (++notReadyPolls_ == kNotReadyPolls) problem = FirstTime(DeviceMissingText(node));
    return {statusText_, problem};
  }
  notReadyPolls_ = 0;
  if (!port_.IsOpen()) {
    QString why;
    if (port_.Open(why))
      reportedError_.clear();
    else
      problem = FirstTime(why);
  }
  return {statusText_, problem};
}

QString UsbLink::FirstTime(const QString &text) {
  if (text == reportedError_) return {};
  reportedError_ = text;
  return text;
}

QString UsbLink::DeviceMissingText(const QString &node) {
  if (node.isEmpty()) {
    return Tr::tr(
        "The print server is connected by USB, but the system has "
        "made no printer device for it. "
        "The USB printer driver may not be loaded (sudo modprobe "
        "usblp); then unplug the print server and plug it in "
        "again.");
  }
  return Tr::tr(
             "The print server is connected by USB, but its printer device "
             "%1 is not there. "
             "The USB printer driver may not be loaded (sudo modprobe "
             "usblp); then unplug the print server and plug it "
             "in again.")
      .arg(node);
}

}  // namespace links
