#pragma once
// ruze3-cli fleet: the status of many boxes, or one setting sent to many, on
// the fleet engine the fleet window uses.
#include <string>
#include <vector>

namespace cli {

// fleet status [--hosts FILE] [--seconds N] [--parallel K] [--format table|csv|json]
// fleet apply COMMAND [ARGS...] (--hosts FILE | --seconds N) [--parallel K] [--format ...]
// One record per box on stdout. Exit 0 when every box answered, 1 when
// any did not, 2 for usage errors (a bad hosts file among them).
int Fleet(const std::vector<std::string>& args);

}  // namespace cli
