#include "protocol/LinkOps.h"

#include "protocol/ComPacket.h"
#include "util/ErrorReport.h"

namespace ComPacket {

void ReplyTooLong() {
  throw SFunc::AppError(
      QStringLiteral("The print server's reply is too long (the tool takes at most %1 bytes)").arg(kMaxReplyPayload));
}

}  // namespace ComPacket
