// Name look-ups on their bounded pool, and ICMP echoes from several threads
// at once.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "platform/IcmpEcho.h"
#include "platform/NameLookUp.h"
#include "platform/TcpSocket.h"

using namespace std::chrono_literals;

namespace {

int ThreadCount() {
  int n = 0;
  DIR *tasks = ::opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent *e = ::readdir(tasks))
    if (e->d_name[0] != '.') ++n;
  ::closedir(tasks);
  return n;
}

// A name server that never answers until the test lets it; names starting
// with "fast" are answered at once. Its state is never destroyed, as the
// system resolver's is not: a thread may still wait in it at exit.
struct SilentNameServer {
  std::mutex m;
  std::condition_variable released;
  bool open = false;
  std::atomic<int> asked{0};

  static SilentNameServer &Get() {
    static SilentNameServer *const server = new SilentNameServer;
    return *server;
  }
  static bool Resolve(const QByteArray &name, sockaddr_in &out) {
    SilentNameServer &s = Get();
    ++s.asked;
    if (!name.startsWith("fast")) {
      std::unique_lock<std::mutex> hold(s.m);
      s.released.wait(hold, [&] { return s.open; });
    }
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = inet_addr("127.0.9.1");
    return true;
  }
  static void Release() {
    SilentNameServer &s = Get();
    {
      const std::lock_guard<std::mutex> hold(s.m);
      s.open = true;
    }
    s.released.notify_all();
  }
};

constexpr char kExitChildVariable[] = "RUZE_NAME_LOOKUP_EXIT_CHILD";

// ThreadSanitizer starts a thread of its own when it likes: one more than
// the pool may show in the count.
#if defined(__SANITIZE_THREAD__)
constexpr int kOtherThreads = 1;
#else
constexpr int kOtherThreads = 0;
#endif

}  // namespace

TEST(NameLookUp, SilentNameServerKeepsThePoolBoundedAndDropsAbandonedLookUps) {
  platform::SetNameResolverForTests(&SilentNameServer::Resolve);
  const int before = ThreadCount();
  sockaddr_in addr{};
  // One connect after another, as the windows make them, then several at
  // once: each gives up after its bound.
  for (int i = 0; i < 81; ++i) EXPECT_FALSE(platform::ResolveIPv4(QStringLiteral("box.example"), addr, 5));
  std::vector<std::thread> callers;
  for (int t = 0; t < 8; ++t)
    callers.emplace_back([] {
      sockaddr_in a{};
      for (int i = 0; i < 10; ++i) EXPECT_FALSE(platform::ResolveIPv4(QStringLiteral("box.example"), a, 5));
    });
  for (std::thread &t : callers) t.join();
  EXPECT_LE(ThreadCount() - before, int(platform::kNameLookUpThreads) + kOtherThreads);
  EXPECT_EQ(SilentNameServer::Get().asked.load(), int(platform::kNameLookUpThreads))
      << "look-ups whose callers gave up must not reach the resolver";
  // Once the name server answers, the stuck threads come back and serve again.
  SilentNameServer::Release();
  ASSERT_TRUE(platform::ResolveIPv4(QStringLiteral("fast.example"), addr, 2000));
  EXPECT_EQ(addr.sin_addr.s_addr, inet_addr("127.0.9.1"));
  EXPECT_EQ(SilentNameServer::Get().asked.load(), int(platform::kNameLookUpThreads) + 1);
  EXPECT_LE(ThreadCount() - before, int(platform::kNameLookUpThreads) + kOtherThreads);
  platform::SetNameResolverForTests(nullptr);
}

// The child half of the next test: look-ups stuck in the resolver, then the
// process ends.
TEST(NameLookUp, ExitChild) {
  if (!std::getenv(kExitChildVariable)) GTEST_SKIP() << "run by ExitDoesNotWaitForAStuckResolver";
  platform::SetNameResolverForTests(&SilentNameServer::Resolve);
  sockaddr_in addr{};
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(platform::ResolveIPv4(QStringLiteral("box.example"), addr, 5));
}

TEST(NameLookUp, ExitDoesNotWaitForAStuckResolver) {
  ::setenv(kExitChildVariable, "1", 1);
  testsupport::ChildProcess child;
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const bool started = child.Start(self, {"--gtest_filter=NameLookUp.ExitChild"});
  ::unsetenv(kExitChildVariable);
  ASSERT_TRUE(started);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !child.Running(); }, 3s)) << child.Log();
  const int status = child.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Log();
  EXPECT_NE(child.Log().find("[  PASSED  ] 1 test"), std::string::npos) << child.Log();
}

TEST(IcmpEcho, EchoesFromSeveralThreadsAtOnce) {
  // Each echo takes its own sequence number; the thread checker sees no race.
  std::atomic<int> answered{0};
  std::vector<std::thread> pingers;
  for (int t = 0; t < 4; ++t)
    pingers.emplace_back([&] {
      for (int i = 0; i < 5; ++i) answered += platform::IcmpEcho(inet_addr("127.0.0.1"), 500) ? 1 : 0;
    });
  for (std::thread &t : pingers) t.join();
  EXPECT_EQ(answered.load(), 20);
}
