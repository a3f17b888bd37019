#pragma once
// Links that record what the exchange hands them and answer from a script,
// so the exchange can be checked byte for byte without a box.
#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "protocol/ComPacket.h"
#include "protocol/LinkOps.h"
#include "HandFrame.h"

namespace fakes {

// What every fake remembers of the calls made on it.
struct Calls {
  std::vector<std::string> order;  // "open", "write", "read", "close"
  QByteArray written;              // the bytes of the last write
  uint32_t capacity = 0;           // the capacity the last read was given
  uint32_t timeoutMs = 0;          // USB only

  void Write(const void* bytes, int len) {
    order.push_back("write");
    written = QByteArray(static_cast<const char*>(bytes), len);
  }
  // Stores as much of reply as the capacity allows, as a link must.
  void Read(const QByteArray& reply, uint8_t* buf, uint32_t cap, uint32_t& len) {
    order.push_back("read");
    capacity = cap;
    len = std::min<uint32_t>(uint32_t(reply.size()), cap);
    std::memcpy(buf, reply.constData(), len);
  }
};

class FakeNet : public ComPacket::NetOps {
 public:
  bool opens = true;
  QByteArray reply;                 // stored as received
  Calls calls;
  bool OpenNet() override { calls.order.push_back("open"); return opens; }
  bool WriteNet(const uint8_t* f, int len) override {
    calls.Write(f, len);
    return true;
  }
  bool ReadNet(uint8_t* buf, uint32_t capacity, uint32_t& len) override {
    calls.Read(reply, buf, capacity, len);
    return true;
  }
  bool CloseNet() override { calls.order.push_back("close"); return true; }
};

class FakeUsb : public ComPacket::UsbOps {
 public:
  bool answers = true;
  QByteArray reply;  // a whole frame, header included
  std::function<void()> duringRead;  // runs inside the wait, as the real link's event loop would
  Calls calls;
  void OpenUsb() override { calls.order.push_back("open"); }
  bool WriteUSB(const uint8_t* f, int len) override {
    calls.Write(f, len);
    return true;
  }
  bool ReadUSB(uint8_t* buf, uint32_t capacity, uint32_t& len, uint32_t timeoutMs, bool) override {
    calls.timeoutMs = timeoutMs;
    if (duringRead) duringRead();
    if (!answers) {
      calls.order.push_back("read");
      return false;
    }
    calls.Read(reply, buf, capacity, len);
    return true;
  }
  void CloseUSB() override { calls.order.push_back("close"); }
};

class FakeMqtt : public ComPacket::MqttOps {
 public:
  bool opens = true;
  QByteArray reply;       // bare text
  uint32_t claimLen = 0;  // when set, the (lying) length reported
  Calls calls;
  bool OpenMQTT() override { calls.order.push_back("open"); return opens; }
  bool WriteMQTT(const char* text, int len) override {
    calls.Write(text, len);
    return true;
  }
  bool ReadMQTT(uint8_t* buf, uint32_t capacity, uint32_t& len) override {
    calls.Read(reply, buf, capacity, len);
    if (claimLen) len = claimLen;
    return true;
  }
  void CloseMQTT() override { calls.order.push_back("close"); }
};

// Installs the three fakes for one test and puts the previous links back.
class InstalledFakes {
 public:
  FakeUsb usb;
  FakeNet net;
  FakeMqtt mqtt;
  InstalledFakes() : previous_(ComPacket::SetLinks({&usb, &net, &mqtt})) {}
  ~InstalledFakes() { ComPacket::SetLinks(previous_); }

 private:
  ComPacket::Links previous_;
};

using testframe::HandFrame;

}  // namespace fakes
