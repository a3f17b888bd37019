#include "protocol/LinkOps.h"

#include <QCoreApplication>

#include "protocol/ComPacket.h"
#include "util/ErrorReport.h"

namespace ComPacket {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(LinkOps)
};

}  // namespace

void ReplyTooLong() {
  throw SFunc::AppError(
      Tr::tr("The print server's reply is too long (the tool takes at most %1 bytes)").arg(kMaxReplyPayload));
}

}  // namespace ComPacket
