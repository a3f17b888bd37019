#pragma once
// The USB link to the box: the device is the printer-class character device
// the kernel made for it. A reader thread hands every chunk it reads to the
// UI thread; writes go out on the calling thread with a bounded wait.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include "links/usb/UsbDeviceSearch.h"
#include "util/ErrorReport.h"
#include "util/HandOff.h"

namespace links {

class UsbPortError : public util::AppError {
 public:
  using util::AppError::AppError;
};

// Why the device node could not be opened, for the user: the node, the
// system's reason (error, an errno; 0: the node is not a device) and, when
// permission is missing, the fix: joining the group that owns the node.
QString UsbOpenFailureText(const QString &node, int error);

struct UsbDeviceInfo {
  QString VID = QStringLiteral("0525");
  QString PID = QStringLiteral("a4a8");
  bool printerFound = false;  // result of the last search
  QString PrintAddr;          // device node of the last match
};

class UsbDevicePort : public QObject {
 public:
  // Bytes asked for by one read.
  static constexpr int INPUTBUFFERSIZE = 4096;
  // How long WriteData waits for the device to take the bytes.
  static constexpr int kWriteWaitMs = 2000;

  using TReceiveDataEvent = std::function<void(UsbDevicePort *sender, const uint8_t *buffer, uint16_t bufferLength)>;

  explicit UsbDevicePort(UsbPaths paths = {}, QObject *parent = nullptr);
  ~UsbDevicePort() override;
  UsbDevicePort(const UsbDevicePort &) = delete;
  UsbDevicePort &operator=(const UsbDevicePort &) = delete;

  // Searches for the box and sets printerFound and PrintAddr; closes the link
  // when the box has gone.
  void FindPrinter();
  // Opens PrintAddr and starts the reader; nothing when the box was not
  // found. Raises UsbPortError.
  void StartComm();
  // Stops the reader and closes the device; nothing when closed.
  void StopComm();
  // Writes all of wbuf unless the device refuses or the wait runs out.
  // Returns the number of bytes written; 0 when the link is closed.
  int WriteData(const uint8_t *wbuf, int wlen);

  // Drops the chunks read but not yet delivered.
  void DiscardReceived() { chunks_.Discard(); }

  bool Opened() const { return fd_ >= 0; }
  // False once the reader has ended on its own (device error, end of data)
  // while the link is still open.
  bool ReaderAlive() const { return Opened() && !readerEnded_.load(); }

  UsbDeviceInfo &USBInfo() { return info_; }
  const UsbDeviceInfo &USBInfo() const { return info_; }
  bool AutoConn = false;  // open the link as soon as FindPrinter finds the box
  TReceiveDataEvent OnReceiveData;
  // When set (before StartComm), every chunk goes to it on the reader thread
  // instead of OnReceiveData on the owner's: for a reader of its own that is
  // thread-safe and waits without an event loop.
  std::function<void(const uint8_t *bytes, std::size_t length)> OnReceiveOnReaderThread;

  // Replaces the search by one named node, taken to be the box while it
  // exists (for unusual set-ups and tests). Empty text restores the search.
  void SetDeviceNode(const QString &node) { fixedNode_ = node; }

 private:
  void ReadLoop(int fd, int stopFd);
  void ReceiveData(const QByteArray &chunk);
  void CloseReadThread();

  UsbDeviceSearch helper_;
  UsbDeviceInfo info_;
  QString fixedNode_;
  int fd_ = -1;
  int stopFd_ = -1;  // eventfd that wakes the reader to stop
  std::thread readThread_;
  std::atomic<bool> readerEnded_{false};
  util::HandOff<QByteArray> chunks_{[this](QByteArray &chunk) { ReceiveData(chunk); }};
};

}  // namespace links
