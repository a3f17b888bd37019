#pragma once
// A link that records what the session hands it and answers from a script,
// so a session can be checked byte for byte without a box.
#include <QByteArray>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "HandFrame.h"
#include "protocol/BoxSession.h"
#include "protocol/Link.h"

namespace fakes {

class FakeLink : public protocol::Link {
 public:
  explicit FakeLink(protocol::LinkKind kind) : kind_(kind) {}
  protocol::LinkKind Kind() const override { return kind_; }
  protocol::LinkAnswer Exchange(const QByteArray& request, std::chrono::milliseconds replyWait) override {
    ++calls;
    written = request;
    waited = replyWait;
    if (during) during();
    return answer;
  }

  // What the next exchange brings back (a frame on USB and TCP, bare text
  // over MQTT).
  protocol::LinkAnswer answer{protocol::Outcome::Ok, {}, {}};
  void Reply(const QByteArray& bytes) { answer = {protocol::Outcome::Ok, bytes, {}}; }
  std::function<void()> during;  // runs inside the exchange

  int calls = 0;
  QByteArray written;  // the bytes of the last request
  std::chrono::milliseconds waited{0};

 private:
  protocol::LinkKind kind_;
};

// A session over a fake link of each kind.
struct FakeSessions {
  std::shared_ptr<FakeLink> usbLink = std::make_shared<FakeLink>(protocol::LinkKind::Usb);
  std::shared_ptr<FakeLink> netLink = std::make_shared<FakeLink>(protocol::LinkKind::Network);
  std::shared_ptr<FakeLink> mqttLink = std::make_shared<FakeLink>(protocol::LinkKind::Internet);
  protocol::BoxSession usb{usbLink};
  protocol::BoxSession net{netLink};
  protocol::BoxSession mqtt{mqttLink};
};

using testframe::HandFrame;

}  // namespace fakes
