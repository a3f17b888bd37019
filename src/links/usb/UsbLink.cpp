#include "links/usb/UsbLink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHeadSize = 8;
constexpr uint8_t kMagic0 = 0x55;
constexpr uint8_t kMagic1 = 0xAA;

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

void UsbLink::CLearBuffer() {
  std::memset(RecvBuf, 0, sizeof RecvBuf);
  RecvLen = 0;
}

bool UsbLink::WriteUSB(const uint8_t* frame, int len) {
  if (!isFindPrint()) return false;
  CLearBuffer();
  usbComm.WriteData(frame, len);
  return true;
}

void UsbLink::CommPortReceiveData(TUSBComm*, const uint8_t* buffer, uint16_t bufferLength) {
  const uint32_t room = kRecvBufSize - RecvLen;
  const uint32_t take = std::min<uint32_t>(bufferLength, room);
  if (take) std::memcpy(RecvBuf + RecvLen, buffer, take);
  RecvLen += take;
  wait_.Wake();
}

bool UsbLink::ReadUSB(uint8_t* buf, uint32_t capacity, uint32_t& len, uint32_t timeoutMs, bool) {
  bool gotHead = false;
  bool tooLarge = false;
  uint32_t frameLen = 0;
  const auto whole = [&] {
    if (!gotHead && RecvLen >= kHeadSize && RecvBuf[0] == kMagic0 && RecvBuf[1] == kMagic1) {
      gotHead = true;
      frameLen = kHeadSize + (uint32_t(RecvBuf[2]) | uint32_t(RecvBuf[3]) << 8);
      tooLarge = frameLen > capacity;  // could never be handed over whole
    }
    return tooLarge || (gotHead && RecvLen >= frameLen);
  };
  if (!wait_.Until(whole, timeoutMs) || tooLarge) return false;
  len = std::min(RecvLen, capacity);
  std::memcpy(buf, RecvBuf, len);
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
      if (!usbComm.Opened()) {
        usbComm.StartComm();
        reportedError_.clear();
      }
    } else {
      statusText_.clear();
      reportedError_.clear();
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
