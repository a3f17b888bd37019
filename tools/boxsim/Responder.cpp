#include "Responder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Frame.h"

namespace boxsim {

RequestLog::~RequestLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool RequestLog::Open(const std::string& path, std::string& err) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) err = path + ": " + std::strerror(errno);
  return fd_ >= 0;
}

void RequestLog::Write(std::string_view payload) {
  if (fd_ < 0) return;
  std::string line(payload);
  line.push_back('\n');
  // One write per line, so a reader never sees half a request.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

ReplyPlan Responder::OnRequest(std::string_view payload, LinkKind link, std::optional<uint32_t> crc) {
  log_.Write(payload);
  const Misbehaviour& m = misbehaviour_;
  const bool crcOk = !crc || *crc == ByteSum(payload);
  // A request whose checksum fails has no command to match.
  const std::string cmd = crcOk && m.Any() && !m.onlyCmd.empty() ? CommandNameOf(payload) : std::string();
  const bool misbehave = m.Any() && (m.onlyCmd.empty() || m.onlyCmd == cmd) && (m.times < 0 || misbehaved_ < m.times);
  if (misbehave) ++misbehaved_;
  Reply reply;
  if (!crcOk) {
    reply.text = StatusDocument(-1, "checksum mismatch");
  } else if (misbehave && m.refuse) {
    // A refusing box says no to everything and changes nothing.
    reply.text = StatusDocument(-1, "refused by the box");
  } else {
    reply = handler_.Handle(payload);
  }
  return PlanReply(reply.text, link, misbehave ? &m : nullptr);
}

}  // namespace boxsim
