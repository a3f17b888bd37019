/*
 * Derives per-box settings when one process plays several boxes. ParseBoxList turns list text into
 * box numbers, and NthAddress and NumberedState give each box its address, name and serial.
 * MisbehaviourPerBox combines the mode every box has with the modes of the lists that name each
 * box.
 */
#include "ManyBoxes.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdio>

namespace boxsim {

namespace {

bool ParseCount(const std::string& s, int& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Only digits with an optional leading minus pass, and empty text fails.
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

std::string Numbered(const std::string& base, int i, int count) {
  // The width is the digit count of count: box 7 of 250 becomes "-007", and box 7 of 9 becomes
  // "-7".
  const int width = static_cast<int>(std::to_string(count).size());
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", width, i);
  return base + "-" + digits;
}

}  // namespace

std::optional<std::string> ParseBoxList(const std::string& text, int count, std::vector<int>& out) {
  out.clear();
  const std::string bad =
      "box list \"" + text + "\": give box numbers 1.." + std::to_string(count) + " separated by commas, ranges as 3-7";
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    // With count 9, "1,3-5" gives 1,3,4,5. An empty part as in "1,,2", a reversed range "5-3" or
    // the number 10 fails, and a repeated number is kept twice.
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto dash = part.find('-');
    int from = 0, to = 0;
    if (dash == std::string::npos) {
      if (!ParseCount(part, from)) return bad;
      to = from;
    } else if (!ParseCount(part.substr(0, dash), from) || !ParseCount(part.substr(dash + 1), to)) {
      return bad;
    }
    // On failure, out keeps the numbers of the earlier parts.
    if (from < 1 || to > count || from > to) return bad;
    for (int i = from; i <= to; ++i) out.push_back(i);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return std::nullopt;
}

bool NthAddress(const in_addr& first, int i, in_addr& out) {
  const uint64_t host = static_cast<uint64_t>(ntohl(first.s_addr)) + static_cast<uint64_t>(i - 1);
  if (i < 1 || host > 0xFFFFFFFFu) return false;
  out.s_addr = htonl(static_cast<uint32_t>(host));
  return true;
}

BoxState NumberedState(const BoxState& base, int i, int count) {
  BoxState s = base;
  if (count > 1) {
    s.name = Numbered(base.name, i, count);
    s.serial = Numbered(base.serial, i, count);
  }
  return s;
}

std::optional<std::string> MisbehaviourPerBox(const Misbehaviour& everyBox, const std::vector<BoxMisbehaviour>& some,
                                              int count, std::vector<Misbehaviour>& out) {
  out.assign(static_cast<std::size_t>(count), everyBox);
  std::vector<int> boxes;
  for (const BoxMisbehaviour& b : some) {
    if (auto e = ParseBoxList(b.boxes, count, boxes)) return "--misbehave-boxes: " + *e;
    // A box named by several lists gets every mode. The first bad mode stops the loop, leaving out
    // partly filled.
    for (int n : boxes)
      if (auto e = out[static_cast<std::size_t>(n - 1)].Add(b.mode)) return *e;
  }
  return std::nullopt;
}

}  // namespace boxsim
