#pragma once
// Listening for the boxes' announcements on UDP port 5001.
#include <string>
#include <vector>

namespace cli {

// ruze3-cli discover [--seconds N]: prints each box once, when it is first
// heard: "ADDRESS<TAB>NAME", then "<TAB>PORT<TAB>IEEE1284" per printer.
// Returns the exit code; usage errors give 2.
int Discover(const std::vector<std::string>& args);

}  // namespace cli
