#include "links/usb/UsbLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "protocol/ComPacket.h"

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(UsbLink)
};

}  // namespace

UsbLink::UsbLink(UsbPaths paths, QObject* parent) : QObject(parent), usbComm(std::move(paths)) {
  usbComm.AutoConn = false;
  usbComm.OnReceiveData = [this](TUSBComm* sender, const uint8_t* buffer, uint16_t length) {
    CommPortReceiveData(sender, buffer, length);
  };
  CLearBuffer();
}

UsbLink::~UsbLink() {
  usbComm.OnReceiveData = nullptr;
  usbComm.StopComm();
}

void UsbLink::CLearBuffer() { RecvBuf.Clear(); }

bool UsbLink::WriteUSB(const uint8_t* frame, int len) {
  // Cleared whatever happens next: the reply of an earlier command must never
  // pass for the reply to this one, not even the chunks of it still on their
  // way from the reader.
  usbComm.DiscardReceived();
  CLearBuffer();
  if (!isFindPrint()) return false;
  usbComm.WriteData(frame, len);
  return true;
}

void UsbLink::CommPortReceiveData(TUSBComm*, const uint8_t* buffer, uint16_t bufferLength) {
  RecvBuf.Feed(buffer, bufferLength);
  wait_.Wake();
}

bool UsbLink::ReadUSB(uint8_t* buf, uint32_t capacity, uint32_t& len, uint32_t timeoutMs, bool) {
  using State = ComPacket::FrameReader::State;
  // Bytes that are no frame may be followed by nothing better: the wait runs
  // to its end, as for silence.
  const auto settled = [&] {
    const State st = RecvBuf.Check(capacity);
    return st == State::Whole || st == State::TooLong;
  };
  if (!wait_.Until(settled, timeoutMs)) return false;
  // A frame larger than capacity could never be handed over whole.
  if (RecvBuf.Check(capacity) == State::TooLong) ComPacket::ReplyTooLong();
  len = uint32_t(std::min<std::size_t>(RecvBuf.Size(), capacity));
  std::memcpy(buf, RecvBuf.Data(), len);
  return true;
}

QString UsbLink::PresencePoll() {
  // The error box below runs a nested event loop in which the poll's timer
  // may fire again.
  if (polling_) return statusText_;
  polling_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{polling_};
  try {
    usbComm.FindPrinter();
    if (usbComm.USBInfo().isFindPrint) {
      statusText_ = QStringLiteral("USB");
      // A reader that ended on a device error leaves a dead link behind.
      if (usbComm.Opened() && !usbComm.ReaderAlive()) usbComm.StopComm();
      const QString node = usbComm.USBInfo().PrintAddr;
      if (!usbComm.Opened() && (node.isEmpty() || !QFileInfo::exists(node))) {
        if (++notReadyPolls_ == kNotReadyPolls) ReportOnce(DeviceMissingText(node));
        return statusText_;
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
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    if (text != reportedError_) {
      reportedError_ = text;
      SFunc::ReportError(e);
    }
  }
  return statusText_;
}

void UsbLink::ReportOnce(const QString& text) {
  if (text == reportedError_) return;
  reportedError_ = text;
  SFunc::ReportError(SFunc::AppError(text));
}

QString UsbLink::DeviceMissingText(const QString& node) {
  if (node.isEmpty()) {
    return Tr::tr(
        "The print server is connected by USB, but the system has made no printer device for it. "
        "The USB printer driver may not be loaded (sudo modprobe usblp); then unplug the print server and plug it in "
        "again.");
  }
  return Tr::tr(
             "The print server is connected by USB, but its printer device %1 is not there. "
             "The USB printer driver may not be loaded (sudo modprobe usblp); then unplug the print server and plug it "
             "in again.")
      .arg(node);
}
