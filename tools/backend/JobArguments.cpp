/*
 * Reads the spooler's backend arguments: a bare name means List, five or six arguments mean Print,
 * and any other count sets wrong to a usage line.
 */
#include "JobArguments.h"

#include <charconv>

namespace backend {

namespace {
// The spooler's own upper bound for copies (MaxCopies).
constexpr int kMostCopies = 9999;
}  // namespace

JobArguments ReadJobArguments(int argc, const char* const* argv, const char* deviceUriVariable) {
  JobArguments a;
  const char* self = argc > 0 && argv[0] ? argv[0] : "";
  a.deviceUri = deviceUriVariable ? deviceUriVariable : self;
  if (argc <= 1) {
    a.mode = JobArguments::Mode::List;
    return a;
  }
  if (argc < 6 || argc > 7) {
    a.wrong = std::string("Usage: ") + self + " job-id user title copies options [file]";
    return a;
  }
  a.jobId = argv[1];
  a.user = argv[2];
  a.title = argv[3];
  a.options = argv[5];
  // Copies are parsed only when a file is named; on standard input argv[4] is ignored.
  if (argc == 7) {
    a.file = argv[6];
    const std::string_view copies = argv[4];
    int n = 0;
    const auto [end, ec] = std::from_chars(copies.data(), copies.data() + copies.size(), n);
    // from_chars must consume the whole text, so "3x" and " 3" are refused.
    if (ec != std::errc() || end != copies.data() + copies.size() || n < 1 || n > kMostCopies) {
      a.wrong = "Not a number of copies from 1 to " + std::to_string(kMostCopies) + ": " + std::string(copies);
      return a;
    }
    a.copies = n;
  }
  a.mode = JobArguments::Mode::Print;
  return a;
}

}  // namespace backend
