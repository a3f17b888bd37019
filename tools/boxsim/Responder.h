#pragma once
// The one place where a request from any link becomes a reply plan: logs the
// request, runs the command and decides whether this answer misbehaves.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Commands.h"
#include "Misbehaviour.h"

namespace boxsim {

// Each request payload exactly as received, one per line, written at once.
class RequestLog {
 public:
  RequestLog() = default;
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;
  bool Open(const std::string& path, std::string& err);
  void Write(std::string_view payload);

 private:
  int fd_ = -1;
};

class Responder {
 public:
  Responder(CommandHandler& handler, Misbehaviour misbehaviour, RequestLog& log)
      : handler_(handler), misbehaviour_(std::move(misbehaviour)), log_(log) {}

  // crc: the checksum from the frame header (framed links only).
  ReplyPlan OnRequest(std::string_view payload, LinkKind link, std::optional<uint32_t> crc = std::nullopt);

 private:
  CommandHandler& handler_;
  Misbehaviour misbehaviour_;
  int misbehaved_ = 0;
  RequestLog& log_;
};

}  // namespace boxsim
