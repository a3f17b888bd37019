#pragma once
// How the command line reaches a box: one row per link. A row names its
// options; the row whose options are given is the link in use. Adding a
// link is one row here (and its library in CMakeLists.txt).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/Link.h"

namespace cli {

struct LinkOption {
  const char* flag;   // "--host"
  const char* value;  // "ADDR", or nullptr for an option without a value
  bool optional = false;
};

// The link of one run.
struct ActiveLink {
  std::shared_ptr<protocol::Link> link;
};

struct LinkChoice {
  const char* help;
  std::vector<LinkOption> options;
  // Builds the link from the values of its options (flag -> value; "" for
  // options without a value).
  ActiveLink (*make)(const std::map<std::string, std::string>& values);
};

const std::vector<LinkChoice>& LinkChoices();
// The option row of flag in any link, or nullptr.
const LinkOption* FindLinkOption(const std::string& flag);

}  // namespace cli
