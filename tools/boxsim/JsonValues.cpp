/*
 * Reads request and state-file values that may be either JSON numbers or numeric text.
 */
#include "JsonValues.h"

#include <charconv>
#include <limits>

namespace boxsim {

bool ReadInt(const nlohmann::json& v, int& out) {
  if (v.is_number_integer()) {
    const auto wide = v.get<long long>();
    // JSON integers outside int, such as 3000000000, are rejected rather than truncated.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(wide);
    return true;
  }
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s.empty()) return false;
  int value = 0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  // from_chars takes a leading minus but no spaces. Trailing text such as "12a" fails because end
  // stops short of last.
  if (ec != std::errc() || end != last) return false;
  out = value;
  return true;
}

bool ReadText(const nlohmann::json& v, std::string& out) {
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  if (v.is_number_integer()) {
    // 8080 becomes "8080"; floats, booleans and null are rejected.
    out = v.dump();
    return true;
  }
  return false;
}

}  // namespace boxsim
