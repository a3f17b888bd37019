#include "links/usb/UsbDevicePort.h"

#include <windows.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/SystemError.h"

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(UsbComm)
};

// A device that keeps completing reads with no data would make the reader
// spin; after this many empty reads in a row it stops.
constexpr int kMaxEmptyReadsInARow = 64;

// How long a cancelled transfer is given to complete as cancelled. A driver
// that never completes it leaves its buffer behind rather than a thread
// waiting for good.
constexpr DWORD kCancelCompletionMs = 5000;

// One overlapped transfer: its record, its event and, for writes, its own
// copy of the bytes, so that a transfer the driver never ends can be left
// behind whole.
struct Transfer {
  OVERLAPPED ov{};
  QByteArray bytes;
  Transfer() { ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Transfer() {
    if (ov.hEvent) ::CloseHandle(ov.hEvent);
  }
  Transfer(const Transfer &) = delete;
  Transfer &operator=(const Transfer &) = delete;
};

// Cancels a pending transfer and waits, bounded, for it to end. False when
// the driver kept it: the transfer must then never be freed.
bool CancelTransfer(HANDLE device, Transfer &t, DWORD &moved) {
  ::CancelIoEx(device, &t.ov);
  if (::WaitForSingleObject(t.ov.hEvent, kCancelCompletionMs) != WAIT_OBJECT_0) return false;
  moved = 0;
  ::GetOverlappedResult(device, &t.ov, &moved, FALSE);
  return true;
}

}  // namespace

QString UsbOpenFailureText(const QString &node, int error) {
  if (error == 0) return Tr::tr("Cannot open the print server's USB device %1: it is not a device.").arg(node);
  return Tr::tr("Cannot open the print server's USB device %1: %2.").arg(node, platform::SystemErrorText(DWORD(error)));
}

bool UsbDevicePort::IsOpen() const { return device_ != nullptr; }

// A named node (a pipe standing for the device, in tests) is tried by the
// open, which gives the system's reason when it is not there.
bool UsbDevicePort::FixedNodePresent() const { return true; }

// An interface path is listed only while its device is present: the open
// tells the rest.
bool UsbDevicePort::NodeExists() const { return !node_.isEmpty(); }

bool UsbDevicePort::Open(QString &problem) {
  problem.clear();
  if (!found_) return false;
  if (device_) return true;

  // Not shared: a second program writing to the box would mix its frames
  // with ours.
  const HANDLE device = ::CreateFileW(reinterpret_cast<const wchar_t *>(node_.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    problem = UsbOpenFailureText(node_, int(::GetLastError()));
    return false;
  }
  if (::GetFileType(device) == FILE_TYPE_DISK) {
    ::CloseHandle(device);
    problem = UsbOpenFailureText(node_, 0);
    return false;
  }
  const HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stop) {
    ::CloseHandle(device);
    problem = Tr::tr("Unable to create event");
    return false;
  }
  readerEnded_ = false;
  try {
    reader_ = std::thread(&UsbDevicePort::ReadLoop, this, device, stop);
  } catch (const std::system_error &) {
    ::CloseHandle(stop);
    ::CloseHandle(device);
    problem = Tr::tr("Unable to create read thread");
    return false;
  }
  device_ = device;
  stopEvent_ = stop;
  return true;
}

void UsbDevicePort::Close() {
  if (!device_) return;
  StopReader();
  ::CloseHandle(stopEvent_);
  ::CloseHandle(device_);
  stopEvent_ = nullptr;
  device_ = nullptr;
}

void UsbDevicePort::StopReader() {
  if (!reader_.joinable()) return;
  // The reader never waits for this thread, so the join cannot deadlock.
  ::SetEvent(stopEvent_);
  reader_.join();
}

UsbDevicePort::Io UsbDevicePort::Write(const QByteArray &bytes, const platform::Wakeup *cancel) {
  if (!device_) return Io::Failed;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  auto t = std::make_unique<Transfer>();
  if (!t->ov.hEvent) return Io::Failed;
  t->bytes = bytes;
  t->bytes.detach();
  std::size_t done = 0;
  const std::size_t length = std::size_t(t->bytes.size());
  while (done < length) {
    ::ResetEvent(t->ov.hEvent);
    const DWORD ask = DWORD(std::min<std::size_t>(length - done, 1u << 20));
    if (!::WriteFile(device_, t->bytes.constData() + done, ask, nullptr, &t->ov) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      return Io::Failed;  // the device has gone
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const HANDLE waits[2] = {t->ov.hEvent, cancel ? HANDLE(cancel->Event()) : nullptr};
    const DWORD woke = ::WaitForMultipleObjects(cancel ? 2 : 1, waits, FALSE, DWORD(std::max<long long>(left, 0)));
    DWORD moved = 0;
    if (woke != WAIT_OBJECT_0) {
      if (!CancelTransfer(device_, *t, moved)) {
        (void)t.release();  // the driver still holds it
        return Io::Failed;
      }
      // The transfer may have ended by itself just before it was cancelled.
      done += moved;
      if (done >= length) return Io::Done;
      if (woke == WAIT_OBJECT_0 + 1) return Io::Cancelled;
      return woke == WAIT_TIMEOUT ? Io::TimedOut : Io::Failed;
    }
    if (!::GetOverlappedResult(device_, &t->ov, &moved, FALSE)) return Io::Failed;
    done += moved;
  }
  return Io::Done;
}

void UsbDevicePort::ReadLoop(void *deviceHandle, void *stopEvent) {
  const HANDLE device = deviceHandle;
  auto t = std::make_unique<Transfer>();
  t->bytes.resize(kReadChunkBytes);
  auto *buffer = reinterpret_cast<uint8_t *>(t->bytes.data());
  int emptyReads = 0;
  while (t->ov.hEvent) {
    ::ResetEvent(t->ov.hEvent);
    DWORD n = 0;
    if (!::ReadFile(device, buffer, DWORD(kReadChunkBytes), nullptr, &t->ov)) {
      if (::GetLastError() != ERROR_IO_PENDING) break;  // unplugged, or the other side closed
      // No bound: the stop event is the way out.
      const HANDLE waits[2] = {stopEvent, t->ov.hEvent};
      if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        if (!CancelTransfer(device, *t, n)) (void)t.release();  // the driver still holds it
        // Bytes that came as the reader was told to stop go with the port.
        break;
      }
    }
    if (!::GetOverlappedResult(device, &t->ov, &n, FALSE)) break;
    if (n > 0) {
      emptyReads = 0;
      if (receiver_) receiver_(buffer, std::size_t(n));
    } else if (++emptyReads >= kMaxEmptyReadsInARow) {
      break;
    }
  }
  readerEnded_ = true;
}

}  // namespace links
