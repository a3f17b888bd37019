#pragma once
// Ways in which the box can answer badly, for tests of the tool's links.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace boxsim {

struct Misbehaviour {
  bool silent = false;
  std::chrono::milliseconds late{0};
  std::vector<std::size_t> split;  // chunk sizes; the rest goes in one piece
  std::chrono::milliseconds splitDelay{300};
  bool wrongMagic = false;
  bool wrongCrc = false;
  bool close = false;
  std::size_t oversize = 0;  // pad the payload to this many bytes
  bool badJson = false;
  bool zeroInPayload = false;
  bool shortFrame = false;
  bool twice = false;
  bool refuse = false;  // answer every request with a refusal and change nothing

  std::string onlyCmd;  // empty: every command
  int times = -1;       // how many matching requests misbehave; -1: all

  // Adds one --misbehave MODE; returns an error text, or nothing.
  std::optional<std::string> Add(const std::string& mode);
  bool Any() const;
};

// One write of a reply, at a time after the request arrived.
struct Emission {
  std::chrono::milliseconds at{0};
  std::string bytes;
};

// What a link does in answer to one request.
struct ReplyPlan {
  std::vector<Emission> writes;
  bool close = false;  // close the connection once the writes are out
  std::chrono::milliseconds closeAt{0};
};

enum class LinkKind { Framed, Bare };

// The plan for sending reply text over a link; m is null for a well-behaved
// answer.
ReplyPlan PlanReply(const std::string& text, LinkKind link, const Misbehaviour* m);

}  // namespace boxsim
