/*
 * Runs the command the ping console would give its terminal on a pseudo-terminal of the test's
 * own, and checks that Ctrl-C stops ping and the window then waits for Enter. WaitFor adds the
 * child's output to one growing string, so each later wait also sees text that came earlier.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/DesktopShell.h"

namespace {

// Reads from the terminal until text shows up or the time is over.
bool WaitFor(int fd, std::string& seen, const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (seen.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A poll that times out or is interrupted just loops back, and the deadline check above ends
    // the wait.
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    // End of file or a read error, as when the child has closed the terminal, ends the wait
    // unsuccessfully.
    if (n <= 0) return false;
    seen.append(buf, size_t(n));
  }
  return true;
}

}  // namespace

TEST(PingConsole, CtrlCStopsPingAndTheWindowWaitsForAKey) {
  const platform::ConsoleCommand c = platform::PingConsoleCommand(QStringLiteral("127.0.0.1"));
  if (c.program.isEmpty()) GTEST_SKIP() << "no terminal installed";
  // The terminal runs what follows its separator; run that on a terminal of ours.
  const QStringList inner = c.arguments.mid(1);
  ASSERT_EQ(inner.value(0), QStringLiteral("sh"));
  EXPECT_EQ(inner.last(), QStringLiteral("127.0.0.1"));

  std::vector<std::string> args;
  for (const QString& a : inner) args.push_back(a.toStdString());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    execvp(argv[0], argv.data());
    // Reached only if exec failed; _exit skips the test framework's exit handlers in the forked
    // copy.
    _exit(127);
  }
  std::string seen;
  EXPECT_TRUE(WaitFor(master, seen, "bytes from 127.0.0.1", std::chrono::seconds(5))) << seen;
  // The terminal turns this byte into SIGINT for the foreground job.
  const char ctrlC = 0x03;
  ASSERT_EQ(write(master, &ctrlC, 1), 1);
  EXPECT_TRUE(WaitFor(master, seen, "Press Enter to close this window...", std::chrono::seconds(5))) << seen;
  // WNOHANG returns at once; getting the child's pid back here would mean it had already ended.
  EXPECT_NE(waitpid(child, nullptr, WNOHANG), child) << "the window would have closed before the pause";
  ASSERT_EQ(write(master, "\r", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  EXPECT_TRUE(WIFEXITED(status));
}
