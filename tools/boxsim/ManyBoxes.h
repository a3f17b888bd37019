#pragma once
// One boxsim process standing for several boxes: where box number i (1-based)
// listens, what it calls itself, and how it misbehaves.
#include <netinet/in.h>

#include <optional>
#include <string>
#include <vector>

#include "BoxState.h"
#include "Misbehaviour.h"

namespace boxsim {

// Box numbers from "1,3,7-9" (1-based; ranges inclusive). An error text for
// anything else, or numbers outside 1..count.
std::optional<std::string> ParseBoxList(const std::string& text, int count, std::vector<int>& out);

// The address of box i: the first box's address plus i - 1. False when that
// runs past 255.255.255.255.
bool NthAddress(const in_addr& first, int i, in_addr& out);

// Box i of count: the base state with its name and serial numbered
// ("-007" of count 250); a single box keeps the base state as it is.
BoxState NumberedState(const BoxState& base, int i, int count);

// What some of the boxes do instead of answering well: a list of boxes and
// one --misbehave mode for them.
struct BoxMisbehaviour {
  std::string boxes;  // as given: "3,7-9"
  std::string mode;   // as --misbehave takes it: "silent", "late:2000", "refuse"
};

// The misbehaviour of each of count boxes (out[i - 1] for box i): the one
// every box has, plus the modes of the lists that name it. An error text
// for a bad list or mode.
std::optional<std::string> MisbehaviourPerBox(const Misbehaviour& everyBox, const std::vector<BoxMisbehaviour>& some,
                                              int count, std::vector<Misbehaviour>& out);

}  // namespace boxsim
