#pragma once
// The main window's side of the USB link: the receive area the reader's
// chunks are gathered in, the four operations of the command exchange, and
// the presence poll behind status bar panel 0.
#include <QObject>
#include <QString>
#include <cstdint>

#include "links/usb/UsbComm.h"
#include "protocol/ComPacket.h"
#include "protocol/FrameReader.h"
#include "protocol/LinkOps.h"
#include "util/EventWait.h"

class UsbLink : public QObject, public ComPacket::UsbOps {
 public:
  // Room for the longest reply frame and a few bytes of anything after it.
  static constexpr uint32_t kRecvBufSize = ComPacket::kRecvBufferSize + 1024;

  explicit UsbLink(UsbPaths paths = {}, QObject* parent = nullptr);
  ~UsbLink() override;

  void OpenUsb() override {}
  // Clears the receive area, so that nothing from before the request counts;
  // then false without sending when the box is not present, else writes.
  bool WriteUSB(const uint8_t* frame, int len) override;
  // Waits up to timeoutMs for the magic and the header's size payload bytes
  // while events keep running. On success copies what arrived (at most
  // capacity bytes) to buf. A frame larger than capacity raises the
  // reply-too-long error at once; on failure buf and len are left alone.
  bool ReadUSB(uint8_t* buf, uint32_t capacity, uint32_t& len, uint32_t timeoutMs, bool showWait) override;
  void CloseUSB() override {}

  // Appends a chunk; what does not fit into RecvBuf is dropped.
  void CommPortReceiveData(TUSBComm* sender, const uint8_t* buffer, uint16_t bufferLength);
  void CLearBuffer();

  // The presence poll, run every second: finds the box, opens or closes the
  // link, and returns the text for status bar panel 0 ("USB" or empty).
  // Never raises: a failure to open is reported once per plug-in and tried
  // again on every later poll. A box whose printer device the kernel has not
  // made (yet) is present but not ready: the driver may still be probing, so
  // only after kNotReadyPolls polls in a row is that reported, once.
  static constexpr int kNotReadyPolls = 5;
  QString PresencePoll();
  QString StatusText() const { return statusText_; }

  bool isFindPrint() const { return usbComm.USBInfo().isFindPrint; }

  TUSBComm usbComm;
  // The receive area: the chunks of the current reply as they came.
  ComPacket::FrameReader RecvBuf{kRecvBufSize};

 private:
  void ReportOnce(const QString& text);
  static QString DeviceMissingText(const QString& node);

  SFunc::EventWait wait_;  // the running ReadUSB wait, woken by each chunk
  QString statusText_;
  QString reportedError_;
  bool polling_ = false;  // the open failure already shown for this plug-in
  int notReadyPolls_ = 0;  // polls in a row that found the box without its device
};
