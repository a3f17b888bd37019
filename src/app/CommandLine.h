#pragma once
// What ruze3 answers from its command line alone, before a window or a
// display exists: --help and --version (help2man writes the manual page
// from them; a package check runs them on machines without a display).
#include <cstdio>
#include <optional>

namespace app {

// The exit status when the command line asked for a text, which is then
// printed to out; nothing when the tool is to open its window. Every other
// argument is left to Qt (-platform, -style, ...), as before.
std::optional<int> AnswerCommandLine(int argc, char **argv, std::FILE *out);

}  // namespace app
