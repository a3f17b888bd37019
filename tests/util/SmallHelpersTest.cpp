/*
 * Table tests for small helpers: the IPv4 text check, splitting that keeps empty fields, hex to
 * bytes, recursive search by extension, and ICMP echo. The Linux ping tests fork a child that
 * changes only its own network namespace or user, so the test process keeps its rights. The child
 * reports through its exit status alone, and 77 means the setup step was refused, which skips the
 * test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#ifdef __linux__
#include <arpa/inet.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ChildProcess.h"
#include "platform/IcmpEcho.h"
#include "util/FileSearch.h"
#include "util/Ipv4Text.h"
#include "util/TextConvert.h"

using namespace util;

TEST(util, IsLegalIPTable) {
  const struct {
    const char *text;
    bool legal;
  } cases[] = {
      {"192.168.1.1", true}, {"0.0.0.0", true},          {"010.1.1.1", true},      {"0x7f.0.0.1", true},
      {"192.168.1", false},  {"1.2.3.4.5", false},       {"1.2.3.256", false},     {"1..2.3", false},
      {"", false},           {"255.255.255.255", false}, {"a.b.c.d", false},       {" 1.2.3.4", false},
      {"09.1.1.1", false},   {"1.2.3.-1", false},        {"192.168.1.10 ", false}, {"1.2.3.4 abc", false},
      {"1.2.3.4\t", false},  {"1.2.3.4\n5", false},
  };
  for (const auto &c : cases) EXPECT_EQ(IsLegalIP(QString::fromLatin1(c.text)), c.legal) << c.text;
}

TEST(util, StrToListKeepsEmptyFields) {
  const struct {
    const char *text;
    const char *sep;
    QStringList expected;
  } cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"a,", ",", {"a", ""}},
      {"", ",", {""}},
      {"a,b", "", {"a,b"}},
      {"MFG:X;MDL:Y;", ";", {"MFG:X", "MDL:Y", ""}},
      {"aXbxc", "X", {"a", "bxc"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StrToList(QString::fromLatin1(c.text), QString::fromLatin1(c.sep)), c.expected) << c.text;
}

TEST(util, HexDecoding) {
  QByteArray bytes("junk");
  // Digits are read in pairs, and a pair holding a non-hex character gives 0, so "z1" becomes
  // 0x00. A lone last digit is dropped, so "abc" gives only 0xab. The return value is the byte
  // count, and the array is replaced rather than appended to.
  EXPECT_EQ(HexToTBytes(QStringLiteral("0aFFz1"), bytes), 3);
  EXPECT_EQ(bytes, QByteArray("\x0a\xff\x00", 3));
  EXPECT_EQ(HexToTBytes(QStringLiteral("abc"), bytes), 1);
  EXPECT_EQ(bytes, QByteArray("\xab", 1));
  // Signs and prefixes are not digits.
  EXPECT_EQ(HexToTBytes(QStringLiteral("-1+f0x"), bytes), 3);
  EXPECT_EQ(bytes, QByteArray(3, '\0'));
  EXPECT_EQ(HexToTBytes(QString(), bytes), 0);
  EXPECT_TRUE(bytes.isEmpty());
}

TEST(util, MakeFileListSearchesRecursivelyIgnoringCase) {
  testsupport::TempDir tmp;
  const QString root = QString::fromStdString(tmp.path());
  QDir(root).mkpath(QStringLiteral("sub/deeper"));
  for (const char *f : {"a.inf", "B.INF", "c.txt", "sub/d.Inf", "sub/deeper/e.inf", "sub/.hidden.inf", "noext"}) {
    QFile file(root + QLatin1Char('/') + QString::fromLatin1(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A link back up the tree must not make the search endless.
  QFile::link(root, root + QStringLiteral("/sub/loop"));

  // The root is trimmed of whitespace and the extension matches in any case. Hidden files count,
  // while c.txt and noext do not.
  QStringList infs = MakeFileList(QStringLiteral("  ") + root + QStringLiteral(" \t"), QStringLiteral(".INF"));
  infs.sort();
  const QString r = root + QLatin1Char('/');
  EXPECT_EQ(infs,
            (QStringList{r + "B.INF", r + "a.inf", r + "sub/.hidden.inf", r + "sub/d.Inf", r + "sub/deeper/e.inf"}));
#ifdef _WIN32
  // There the link is a shortcut, sub/loop.lnk: a file of its own.
  EXPECT_EQ(MakeFileList(root, QStringLiteral(".*")).size(), 8);
#else
  // ".*" counts all seven files written; the link back to the root is neither counted nor
  // followed.
  EXPECT_EQ(MakeFileList(root, QStringLiteral(".*")).size(), 7);
#endif
  // A root that does not exist gives an empty list.
  EXPECT_TRUE(MakeFileList(root + QStringLiteral("/missing"), QStringLiteral(".inf")).isEmpty());
}

TEST(util, PingHostLoopbackAnswers) { EXPECT_TRUE(platform::PingHost(QStringLiteral("127.0.0.1"))); }

#ifdef __linux__
// Network namespaces and users of its own are Linux's.
TEST(util, PingHostSilentAddressGivesFalse) {
  // In a network namespace of its own, loopback is down: nothing answers,
  // and no packet leaves this machine.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit 77 here means the kernel refused a new network namespace. Otherwise the child exits 1
    // when an echo came back and 0 when none did.
    if (unshare(CLONE_NEWNET) != 0) _exit(77);
    _exit(platform::IcmpEcho(inet_addr("127.0.0.1"), 50) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // _exit in the child skips gtest's teardown, so the parent reads only the status code.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to make a network namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(util, PingWithoutPrivilegesFallsBackToThePingTool) {
  // A desktop user has neither ICMP socket kind here; the system's ping tool
  // carries its own privilege.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become an ordinary user";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped before the user, since after setuid the process may no longer change
    // its group. Unlike the previous test, exit 0 here means a reply arrived.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
    _exit(platform::IcmpEcho(inet_addr("127.0.0.1"), 50) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit 77 means the child could not drop its rights, and the test is skipped.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "could not drop privileges";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif
