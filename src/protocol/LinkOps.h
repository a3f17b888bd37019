#pragma once
// The operations each link supplies to the command exchange. The exchange
// calls them in the order open, write, read, close. Every read is told the
// capacity of the buffer it fills and never stores more than that.
#include <cstdint>

namespace ComPacket {

// The one error every link raises for a reply longer than kMaxReplyPayload.
// It lives with the operations, not the exchange: links call it, the
// exchange only calls links.
[[noreturn]] void ReplyTooLong();

// Way 0: the box's USB device port.
class UsbOps {
 public:
  virtual ~UsbOps() = default;
  virtual void OpenUsb() = 0;  // nothing to do: the presence poll keeps the device open
  virtual bool WriteUSB(const uint8_t* frame, int len) = 0;
  // True when a whole reply frame (header and size payload bytes) arrived
  // within timeoutMs; it is copied to buf with its header.
  virtual bool ReadUSB(uint8_t* buf, uint32_t capacity, uint32_t& len, uint32_t timeoutMs, bool showWait) = 0;
  virtual void CloseUSB() = 0;
};

// Way 1: TCP port 5000 of the box.
class NetOps {
 public:
  virtual ~NetOps() = default;
  virtual bool OpenNet() = 0;  // false after telling the user why
  virtual bool WriteNet(const uint8_t* frame, int len) = 0;
  virtual bool ReadNet(uint8_t* buf, uint32_t capacity, uint32_t& len) = 0;
  virtual bool CloseNet() = 0;
};

// Way 2 (and any other value): through the MQTT broker, bare JSON text.
class MqttOps {
 public:
  virtual ~MqttOps() = default;
  virtual bool OpenMQTT() = 0;  // true once the reply subscription is confirmed
  virtual bool WriteMQTT(const char* text, int len) = 0;
  virtual bool ReadMQTT(uint8_t* buf, uint32_t capacity, uint32_t& len) = 0;
  virtual void CloseMQTT() = 0;
};

// The links in use; a way whose link is missing fails with an error.
struct Links {
  UsbOps* usb = nullptr;
  NetOps* net = nullptr;
  MqttOps* mqtt = nullptr;
};

}  // namespace ComPacket
