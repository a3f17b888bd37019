#pragma once
// The box's device: found (through sysfs on Linux, the USB device
// interfaces on Windows) or named outright, opened, written with a bounded
// wait, and read by a thread of its own that hands every chunk to the
// receiver it was given, on that thread. Linux reads its printer-class
// character device; Windows the device interface with overlapped file I/O.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include "links/usb/UsbDeviceSearch.h"
#include "platform/Wakeup.h"

namespace links {

// Why the device node could not be opened, for the user: the node, the
// system's reason (error: an errno on Linux, a system error code on
// Windows; 0: the node is not a device) and, on Linux when permission is
// missing, the fix: joining the group that owns the node.
QString UsbOpenFailureText(const QString &node, int error);

class UsbDevicePort {
 public:
  // The box's USB ids, as sysfs writes them.
  static constexpr char kVendorId[] = "0525";
  static constexpr char kProductId[] = "a4a8";
  // Bytes asked for by one read.
  static constexpr std::size_t kReadChunkBytes = 4096;
  // How long Write waits for the device to take the bytes.
  static constexpr int kWriteWaitMs = 2000;

  // Gets every chunk read, in order, on the reader thread: it must be
  // thread-safe and must not wait for the thread that closes the port.
  using Receiver = std::function<void(const uint8_t *bytes, std::size_t length)>;

  UsbDevicePort(UsbPaths paths, Receiver receiver);
  ~UsbDevicePort();
  UsbDevicePort(const UsbDevicePort &) = delete;
  UsbDevicePort &operator=(const UsbDevicePort &) = delete;

  // Looks for the box and notes whether it is there and its device node;
  // closes the port when the box has gone.
  void Search();
  bool Found() const { return found_; }
  // The device node of the box last found (kept when it went).
  const QString &Node() const { return node_; }
  // Whether the node found is there to be opened (Linux: the kernel may
  // not have made it yet).
  bool NodeExists() const;

  // Opens the node found and starts the reader. True when the port is open
  // (also when it already was); false with the reason for the user in
  // problem, or with problem empty when the box was not found.
  bool Open(QString &problem);
  // Stops the reader and closes the device; nothing when closed.
  void Close();

  enum class Io {
    Done,       // every byte went out
    TimedOut,   // the device took no more within kWriteWaitMs
    Cancelled,  // cancel was signalled first
    Failed,     // the port is closed, or the device refused (gone)
  };
  // Writes all of bytes unless the device refuses, the wait runs out or
  // cancel (when given) is signalled.
  Io Write(const QByteArray &bytes, const platform::Wakeup *cancel = nullptr);

  bool IsOpen() const;
  // False once the reader has ended on its own (device error, end of data)
  // while the port is still open.
  bool ReaderAlive() const { return IsOpen() && !readerEnded_.load(); }

  // Replaces the search by one named node, taken to be the box while it
  // exists (for unusual set-ups and tests). Empty text restores the search.
  void SetDeviceNode(const QString &node) { fixedNode_ = node; }

 private:
  void StopReader();
  bool FixedNodePresent() const;

  UsbDeviceSearch search_;
  Receiver receiver_;
  QString fixedNode_;
  QString node_;
  bool found_ = false;
#ifdef _WIN32
  void ReadLoop(void *device, void *stopEvent);
  void *device_ = nullptr;     // the device's handle, opened for overlapped I/O
  void *stopEvent_ = nullptr;  // set to end the reader
#else
  void ReadLoop(int fd, int stopFd);
  int fd_ = -1;
  int stopFd_ = -1;  // eventfd that wakes the reader to stop
#endif
  std::thread reader_;
  std::atomic<bool> readerEnded_{false};
};

}  // namespace links
