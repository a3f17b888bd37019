#include "protocol/Link.h"

#include <QCoreApplication>

#include "protocol/Frame.h"

namespace protocol {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(LinkOps)
};

}  // namespace

QString ReplyTooLongText() {
  return Tr::tr(
             "The print server's reply is too long (the tool takes at most "
             "%1 bytes)")
      .arg(protocol::kMaxReplyPayload);
}

QString NoReplyText(std::chrono::milliseconds waited) {
  const auto seconds = (waited.count() + 999) / 1000;
  return Tr::tr("The print server did not answer within %1 s.").arg(seconds);
}

QString BusyText() {
  return Tr::tr(
      "Another command to the print server is still running; please "
      "wait for it to finish");
}

QString RequestTooLongText(int textBytes) {
  return Tr::tr("The command is too long to send (%1 bytes of text; at most %2 fit)")
      .arg(textBytes)
      .arg(protocol::kMaxPayload);
}

}  // namespace protocol
