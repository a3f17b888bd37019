#include "links/net/BoxSerial.h"

#include "links/net/NetLink.h"
#include "protocol/ComPacket.h"
#include "protocol/Commands.h"
#include "util/JsonRead.h"
#include "util/MsgDlg.h"

namespace links {

namespace {

// A box that does not answer is an answer here, not something to show.
class Silent final : public SFunc::MessagePresenter {
 public:
  Silent() : previous_(SFunc::SetMessagePresenter(this)) {}
  ~Silent() override { SFunc::SetMessagePresenter(previous_); }
  int Show(int, const QString&, const QString&) override { return SFunc::kMsgResultOk; }

 private:
  SFunc::MessagePresenter* previous_;
};

}  // namespace

std::optional<QString> AskBoxSerial(const QString& host) {
  const Silent quiet;
  NetLink net([host] { return host; });
  ComPacket::Links through;
  through.net = &net;
  try {
    // A box that closes or resets the connection makes the link throw.
    QString reply;
    {
      const ComPacket::ScopedLinks scope(through);
      if (!ComPacket::get_system_info(ComPacket::kWayNetwork, reply)) return std::nullopt;
    }
    const QString serial = Json::JNode::Parse(reply.toStdString()).Field("mqtt").AsObject().Text("dvsno");
    if (serial.isEmpty()) return std::nullopt;
    return serial;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace links
