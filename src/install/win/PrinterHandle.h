#pragma once
// A handle of the Windows spooler (a printer, or ",XcvMonitor ..." and
// ",XcvPort ..." for a port monitor), closed with its owner. Include after
// windows.h and winspool.h.
#include <QString>
#include <string>

namespace install::win {

class PrinterHandle {
 public:
  PrinterHandle(const QString& name, ACCESS_MASK access) {
    std::wstring w = name.toStdWString();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!::OpenPrinterW(w.data(), &h_, &defaults)) {
      h_ = nullptr;
      error_ = ::GetLastError();
    }
  }
  ~PrinterHandle() {
    if (h_) ::ClosePrinter(h_);
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;

  HANDLE handle() const { return h_; }
  // Why it could not be opened.
  unsigned long error() const { return error_; }

 private:
  HANDLE h_ = nullptr;
  unsigned long error_ = 0;
};

}  // namespace install::win
