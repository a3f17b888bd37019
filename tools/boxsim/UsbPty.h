#pragma once
// The box's USB device port, played by a pseudo-terminal in raw mode: the
// tool opens the terminal side (through a symlink) as if it were the
// printer-class device node.
#include <string>

#include "EventLoop.h"
#include "Frame.h"
#include "Net.h"
#include "Responder.h"

namespace boxsim {

class UsbPtySide {
 public:
  UsbPtySide(EventLoop& loop, Responder& responder) : loop_(loop), responder_(responder) {}
  ~UsbPtySide();
  UsbPtySide(const UsbPtySide&) = delete;
  UsbPtySide& operator=(const UsbPtySide&) = delete;

  // Creates the pseudo-terminal and makes symlinkPath point at its device.
  bool Open(const std::string& symlinkPath, std::string& err);
  const std::string& DevicePath() const { return devicePath_; }

 private:
  void OnReadable();
  void Send(const std::string& bytes);
  void UpdateEvents();

  EventLoop& loop_;
  Responder& responder_;
  int master_ = -1;
  int slaveKeeper_ = -1;
  std::string devicePath_;
  std::string symlink_;
  FrameDecoder decoder_{8192};
  OutQueue out_;
};

}  // namespace boxsim
