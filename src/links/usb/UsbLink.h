#pragma once
// The USB link: the box's printer-class device, its presence poll behind
// status bar panel 0, and the exchange of one frame. The reader thread feeds
// the reply straight into the receive area, so an exchange may run on any
// thread; the presence poll (UI thread) stands aside while one runs.
#include <QString>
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

  explicit UsbLink(UsbPaths paths = {});
  ~UsbLink() override;
  UsbLink(const UsbLink &) = delete;
  UsbLink &operator=(const UsbLink &) = delete;

  protocol::LinkKind Kind() const override { return protocol::LinkKind::Usb; }
  // Clears the receive area (nothing from before the request counts), sends
  // the frame and waits up to replyWait for the magic and the header's size
  // payload bytes. NotConnected without sending when the box is not present.
  protocol::LinkAnswer Exchange(const QByteArray &frame, std::chrono::milliseconds replyWait) override;

  // The presence poll, run every second: finds the box, opens or closes the
  // link, and returns the text for status bar panel 0 ("USB" or empty) and
  // a problem to tell the user, if any. Never raises: a failure to open is
  // returned once per plug-in and tried again on every later poll. A box whose
  // printer device the kernel has not made (yet) is present but not ready: the
  // driver may still be probing, so only after kNotReadyPolls polls in a row is
  // that reported, once. While an exchange runs the poll changes nothing.
  static constexpr int kNotReadyPolls = 5;
  struct Presence {
    QString status;   // "USB" or empty
    QString problem;  // to tell the user once; usually empty
  };
  Presence PresencePoll();
  QString StatusText() const { return statusText_; }

  bool printerFound() const { return usbComm.USBInfo().printerFound; }
  // Bytes in the receive area now (tests watch the reader fill it).
  std::size_t Buffered();

  UsbDevicePort usbComm;

 private:
  void Received(const uint8_t *bytes, std::size_t length);
  // text, or nothing when it was returned already for this plug-in.
  QString FirstTime(const QString &text);
  static QString DeviceMissingText(const QString &node);

  std::mutex exchange_;  // held by a running exchange; the poll only tries it
  std::mutex recvMutex_;
  std::condition_variable recvChanged_;
  // The receive area: the chunks of the current reply as they came.
  protocol::FrameReader recv_{kRecvBufSize};
  QString statusText_;
  QString reportedError_;
  int notReadyPolls_ = 0;  // polls in a row that found the box without its device
};

}  // namespace links
