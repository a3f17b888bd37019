#include "links/usb/UsbLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(UsbLink)
};

}  // namespace

UsbLink::UsbLink(UsbPaths paths) : usbComm(std::move(paths)) {
  usbComm.AutoConn = false;
  usbComm.OnReceiveOnReaderThread = [this](const uint8_t *bytes, std::size_t length) { Received(bytes, length); };
}

UsbLink::~UsbLink() { usbComm.StopComm(); }

void UsbLink::Received(const uint8_t *bytes, std::size_t length) {
  {
    const std::lock_guard<std::mutex> hold(recvMutex_);
    recv_.Feed(bytes, length);
  }
  recvChanged_.notify_all();
}

std::size_t UsbLink::Buffered() {
  const std::lock_guard<std::mutex> hold(recvMutex_);
  return recv_.Size();
}

protocol::LinkAnswer UsbLink::Exchange(const QByteArray &frame, std::chrono::milliseconds replyWait) {
  using protocol::Outcome;
  using State = protocol::FrameReader::State;
  const std::lock_guard<std::mutex> running(exchange_);
  // Cleared whatever happens next: the reply of an earlier command must never
  // pass for the reply to this one.
  {
    const std::lock_guard<std::mutex> hold(recvMutex_);
    recv_.Clear();
  }
  if (!printerFound() || !usbComm.Opened())
    return {Outcome::NotConnected,
            {},
            Tr::tr("USB is not connected or not recognized, please check and "
                   "try again")};
  usbComm.WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()));
  const std::size_t capacity = protocol::kRecvBufferSize;
  std::unique_lock<std::mutex> hold(recvMutex_);
  // Bytes that are no frame may be followed by nothing better: the wait runs
  // to its end, as for silence.
  const bool settled = recvChanged_.wait_for(hold, replyWait, [&] {
    const State st = recv_.Check(capacity);
    return st == State::Whole || st == State::TooLong;
  });
  if (!settled) return {Outcome::NoReply, {}, protocol::NoReplyText(replyWait)};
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
  try {
    usbComm.FindPrinter();
    if (usbComm.USBInfo().printerFound) {
      statusText_ = QStringLiteral("USB");
      // A reader that ended on a device error leaves a dead link behind.
      if (usbComm.Opened() && !usbComm.ReaderAlive()) usbComm.StopComm();
      const QString node = usbComm.USBInfo().PrintAddr;
      if (!usbComm.Opened() && (node.isEmpty() || !QFileInfo::exists(node))) {
        if (++notReadyPolls_ == kNotReadyPolls) problem = FirstTime(DeviceMissingText(node));
        return {statusText_, problem};
      }
      notReadyPolls_ = 0;
      if (!usbComm.Opened()) {
        usbComm.StartComm();
        reportedError_.clear();
      }
    } else {
      statusText_.clear();
      reportedError_.clear();
      notReadyPolls_ = 0;
      usbComm.StopComm();
    }
  } catch (const std::exception &e) {
    problem = FirstTime(QString::fromUtf8(e.what()));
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
