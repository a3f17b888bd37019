#pragma once
// Values arrive from the tool as JSON strings ("printmode":"2"); people
// writing state files use numbers. Both are taken.
#include <nlohmann/json.hpp>
#include <string>

namespace boxsim {

// A JSON integer, or a string holding an optionally signed decimal integer
// that fits an int. False otherwise (out untouched).
bool ReadInt(const nlohmann::json& v, int& out);
// A JSON string, or an integer turned into its decimal text.
bool ReadText(const nlohmann::json& v, std::string& out);

}  // namespace boxsim
