/*
 * Feeds argument lists to app::ReadCommandLine and checks the exit status, the address taken from
 * --connect, and what reaches stdout and stderr. ReadArgs puts the program name first, builds a
 * null-terminated argv and hands two temporary files in as the streams, which Contents reads back
 * and closes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

struct Read {
  app::CommandLineAnswer answer;
  std::string out;
  std::string err;
};

// Rewinds because the reader has just written to f; fclose also removes the tmpfile.
std::string Contents(std::FILE *f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(char(c));
  std::fclose(f);
  return text;
}

Read ReadArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "ruze3");
  std::vector<char *> argv;
  // The pointers point into the strings of args, a local copy that is not resized afterwards and
  // lives until ReadArgs returns.
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE *out = std::tmpfile();
  std::FILE *err = std::tmpfile();
  Read r;
  r.answer = app::ReadCommandLine(int(args.size()), argv.data(), out, err);
  r.out = Contents(out);
  r.err = Contents(err);
  return r;
}

}  // namespace

TEST(CommandLine, ConnectTakesOneIPv4AddressAndHelpWins) {
  const struct {
    std::vector<std::string> args;
    int status;  // -1: the window opens
    const char *address;
    const char *out;  // the start of what is printed
    const char *err;  // a part of what is said on stderr
  } cases[] = {
      {{}, -1, "", "", ""},
      {{"--connect", "192.168.1.20"}, -1, "192.168.1.20", "", ""},
      // Qt's own options around it stay Qt's.
      {{"-platform", "offscreen", "--connect=127.0.0.2", "-style", "fusion"}, -1, "127.0.0.2", "", ""},
      {{"--connect"}, 2, "", "", "ruze3: --connect needs the box's address\nTry 'ruze3 --help'."},
      {{"--connect", "printer.local"}, 2, "", "", "'printer.local' is not an IPv4 address"},
      {{"--connect", "192.168.1"}, 2, "", "", "'192.168.1' is not an IPv4 address"},
      {{"--connect="}, 2, "", "", "'' is not an IPv4 address"},
      {{"--connect", "10.0.0.1", "--connect", "10.0.0.2"}, 2, "", "", "--connect is given twice"},
      {{"--connect", "printer.local", "--help"}, 0, "", "Usage: ruze3 [OPTION]", ""},
      {{"--connect", "--help"}, 0, "", "Usage: ruze3 [OPTION]", ""},
      {{"--connect", "--version"}, 0, "", "ruze3 ", ""},
  };
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Read r = ReadArgs(c.args);
    EXPECT_EQ(r.answer.exitStatus.value_or(-1), c.status);
    EXPECT_EQ(r.answer.connectAddress, c.address);
    // Only a prefix of stdout is compared, so an empty expectation accepts any output, while
    // stderr must then be empty.
    EXPECT_EQ(r.out.substr(0, std::strlen(c.out)), c.out);
    if (*c.err)
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err, "");
  }
}
