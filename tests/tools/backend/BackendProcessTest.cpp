// The backend program run as the spooler runs it (environment, arguments,
// the job on standard input or in a file, SIGTERM), against boxsim: what
// reaches the printer's port, what the backend tells the spooler, and how
// it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "AddressCache.h"
#include "Boxsim.h"
#include "ChildProcess.h"

using namespace std::chrono_literals;

namespace {

// One run of the backend: its standard error in a file, its standard
// input a pipe when asked for.
class BackendRun {
 public:
  // sideChannel, when given, becomes the backend's descriptor 4, as the
  // spooler gives it.
  BackendRun(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
             bool pipeInput, int sideChannel = -1) {
    int in[2] = {-1, -1};
    if (pipeInput && ::pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (pipeInput) ::dup2(in[0], 0);
      // Descriptors 3 and 4 are the back and side channels, as the spooler
      // gives them: never whatever the test runner left open there. The
      // side channel moves out of their way first, for it may be 3 itself.
      const int side = sideChannel >= 0 ? ::fcntl(sideChannel, F_DUPFD, 10) : -1;
      const int none = ::open("/dev/null", O_RDWR);
      ::dup2(none, 3);
      ::dup2(side >= 0 ? side : none, 4);
      const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(log, 1);
      ::dup2(log, 2);
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(RUZE_BACKEND_PATH, argv.data());
      ::_exit(127);
    }
    if (pipeInput) {
      ::close(in[0]);
      input_ = in[1];
    }
  }
  ~BackendRun() {
    CloseInput();
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  BackendRun(const BackendRun&) = delete;
  BackendRun& operator=(const BackendRun&) = delete;

  bool Write(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void Terminate() { ::kill(pid_, SIGTERM); }
  // The wait status once it ended within time; nullopt when it did not.
  std::optional<int> Ended(std::chrono::milliseconds time) {
    testsupport::WaitUntil(
        [this] {
          int s = 0;
          if (!status_ && ::waitpid(pid_, &s, WNOHANG) == pid_) status_ = s;
          return status_.has_value();
        },
        time);
    return status_;
  }
  std::string Said() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Says(const std::string& text, std::chrono::milliseconds time) const {
    return testsupport::WaitUntil([&] { return Said().find(text) != std::string::npos; }, time);
  }

 private:
  testsupport::TempDir dir_;
  std::string log_ = dir_.File("stderr");
  pid_t pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
};

bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string out(n, '\0');
  for (char& c : out) c = char(random());
  return out;
}

std::string WriteFile(const testsupport::TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.File(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The jobs boxsim kept, in order: what the printer received.
std::vector<std::string> Received(const testsupport::TempDir& jobs) {
  std::vector<std::string> out;
  const QDir dir(QString::fromStdString(jobs.path()));
  for (const QString& name : dir.entryList({QStringLiteral("job-*.prn")}, QDir::Files, QDir::Name)) {
    std::ifstream in(dir.filePath(name).toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> Environment(const std::string& uri, const std::string& cacheDir) {
  return {{"DEVICE_URI", uri},
          {"CUPS_CACHEDIR", cacheDir},
          {"RUZE3_BACKEND_FIND_SECONDS", "1"},
          {"RUZE3_BACKEND_STALL_SECONDS", "1"}};
}

}  // namespace

// A printer that stops reading is waited out and reported; every copy of
// the file arrives, once, in one job.
TEST(BackendProcess, WaitsOutAPrinterThatStopsReadingAndSendsEveryCopy) {
  testsupport::TempDir jobs, cache, files;
  testsupport::Boxsim box("127.0.9.80",
                          {"--serial", "RZPROC1", "--jobs-dir", jobs.path(), "--printer-stall", "1000000:3000"});
  ASSERT_TRUE(box.ready()) << box.Output();
  // More than the sockets' buffers hold, so that the stop reaches the backend.
  const std::string bytes = RandomBytes(6 * 1024 * 1024);
  BackendRun run({"ruze3", "12", "ann", "-platform x", "2", "", WriteFile(files, "job", bytes)},
                 Environment("ruze3://RZPROC1/9100?host=127.0.9.80", cache.path()), false);
  const std::optional<int> status = run.Ended(60s);
  EXPECT_TRUE(ExitedWith(status, 0)) << run.Said();
  const std::string said = run.Said();
  const size_t stopped = said.find("STATE: +offline-report\nINFO: The printer at 127.0.9.80:9100 does not take data");
  EXPECT_NE(stopped, std::string::npos) << said;
  EXPECT_NE(said.find("STATE: -offline-report\n", stopped), std::string::npos) << said;
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Received(jobs).size() == 1; }, 10s)) << box.Output();
  EXPECT_TRUE(Received(jobs)[0] == bytes + bytes) << Received(jobs)[0].size();
}

// A connection that breaks, mid-job or at the end, fails the job with the
// reason; success is never reported for it.
TEST(BackendProcess, AConnectionThatBreaksFailsTheJob) {
  const std::string bytes = RandomBytes(3 * 1024 * 1024);
  for (const size_t resetAfter : {size_t(100000), bytes.size()}) {
    testsupport::TempDir jobs, cache, files;
    testsupport::Boxsim box("127.0.9.81", {"--serial", "RZPROC2", "--jobs-dir", jobs.path(), "--printer-reset",
                                           std::to_string(resetAfter)});
    ASSERT_TRUE(box.ready()) << box.Output();
    BackendRun run({"ruze3", "13", "ann", "t", "1", "", WriteFile(files, "job", bytes)},
                   Environment("ruze3://RZPROC2/9100?host=127.0.9.81", cache.path()), false);
    const std::optional<int> status = run.Ended(30s);
    EXPECT_TRUE(ExitedWith(status, 1)) << resetAfter << "\n" << run.Said() << box.Output();
    EXPECT_NE(run.Said().find("ERROR: "), std::string::npos) << run.Said();
    EXPECT_EQ(run.Said().find("Ready to print"), std::string::npos) << run.Said();
    EXPECT_TRUE(Received(jobs).empty());
  }
}

// A box that answers while its printer port refuses: a few tries, each
// said, then the job goes back to the spooler to be tried again later.
TEST(BackendProcess, APrinterPortThatRefusesIsTriedAFewTimesThenLeftToTheSpooler) {
  testsupport::TempDir jobs, cache, files;
  testsupport::Boxsim box("127.0.9.84",
                          {"--serial", "RZPROC5", "--jobs-dir", jobs.path(), "--printer", "0:MFG:Acme;MDL:L1;:9100"});
  ASSERT_TRUE(box.ready()) << box.Output();
  auto env = Environment("ruze3://RZPROC5/9103?host=127.0.9.84", cache.path());
  env.emplace_back("RUZE3_BACKEND_PAUSE_SECONDS", "1");
  BackendRun run({"ruze3", "21", "ann", "t", "1", "", WriteFile(files, "job", "page\n")}, env, false);
  EXPECT_TRUE(ExitedWith(run.Ended(60s), 6)) << run.Said();
  const std::string said = run.Said();
  for (int n = 2; n <= 5; ++n)
    EXPECT_NE(
        said.find("INFO: The printer port 9103 of the print server at 127.0.9.84 refuses the job; trying again (" +
                  std::to_string(n) + " of 5)"),
        std::string::npos)
        << said;
  EXPECT_NE(said.find("ERROR: The print server RZPROC5 at 127.0.9.84 answers, but its printer port 9103 refused the "
                      "job 5 times"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("trying again (6 of"), std::string::npos) << said;
  EXPECT_TRUE(Received(jobs).empty());
}

// From the filters, SIGTERM does not cut the job: they finish the page and
// all they wrote is sent.
TEST(BackendProcess, SigtermWhileTheFiltersWriteIsIgnored) {
  testsupport::TempDir jobs, cache;
  testsupport::Boxsim box("127.0.9.82", {"--serial", "RZPROC3", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();
  BackendRun run({"ruze3", "14", "ann", "t", "1", ""},
                 Environment("ruze3://RZPROC3/9100?host=127.0.9.82", cache.path()), true);
  ASSERT_TRUE(run.Write("first page\n"));
  ASSERT_TRUE(run.Says("INFO: Sending the job to 127.0.9.82:9100", 20s)) << run.Said();
  run.Terminate();
  ASSERT_TRUE(run.Write("last page\n"));
  run.CloseInput();
  EXPECT_TRUE(ExitedWith(run.Ended(20s), 0)) << run.Said();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Received(jobs).size() == 1; }, 10s));
  EXPECT_EQ(Received(jobs)[0], "first page\nlast page\n");
}

// A box that is not there is waited for inside the backend, and its new
// address remembered: the next job asks there first, with no announcement.
TEST(BackendProcess, WaitsForALateBoxAndRemembersWhereItIs) {
  testsupport::TempDir jobs, cache;
  const std::vector<std::string> stdinJob = {"ruze3", "15", "ann", "t", "1", ""};
  const auto env = Environment("ruze3://RZPROC4/9100?host=127.0.9.99&mac=00:1A:2B:3C:4D:5E", cache.path());
  {
    BackendRun run(stdinJob, env, true);
    ASSERT_TRUE(run.Write("late page\n"));
    run.CloseInput();
    ASSERT_TRUE(run.Says("STATE: +connecting-to-device\n", 20s)) << run.Said();
    ASSERT_TRUE(run.Says("INFO: Waiting for the print server RZPROC4", 20s)) << run.Said();
    // Several searches pass, as many as the spooler's retries would.
    ASSERT_TRUE(run.Says("Search 3 for the print server RZPROC4 found nothing", 60s)) << run.Said();
    testsupport::Boxsim box("127.0.9.83", {"--serial", "RZPROC4", "--jobs-dir", jobs.path(), "--announce-to",
                                           "127.0.0.1", "--announce-interval", "200"});
    ASSERT_TRUE(box.ready()) << box.Output();
    EXPECT_TRUE(ExitedWith(run.Ended(60s), 0)) << run.Said();
    EXPECT_NE(run.Said().find("INFO: The print server RZPROC4 is now at 127.0.9.83"), std::string::npos) << run.Said();
    const auto entry = backend::CachedEntry(cache.File("ruze3-addresses"), "", "RZPROC4", "127.0.9.99");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->address, "127.0.9.83");
  }
  EXPECT_EQ(Received(jobs), std::vector<std::string>{"late page\n"});
  testsupport::TempDir moreJobs;
  testsupport::Boxsim quiet("127.0.9.83", {"--serial", "RZPROC4", "--jobs-dir", moreJobs.path()});
  ASSERT_TRUE(quiet.ready()) << quiet.Output();
  BackendRun again(stdinJob, env, true);
  ASSERT_TRUE(again.Write("next page\n"));
  again.CloseInput();
  EXPECT_TRUE(ExitedWith(again.Ended(30s), 0)) << again.Said();
  EXPECT_EQ(again.Said().find("Waiting for the print server"), std::string::npos) << again.Said();
  EXPECT_EQ(Received(moreJobs), std::vector<std::string>{"next page\n"});
}

// While it waits for the box, SIGTERM (a cancelled job) ends the backend
// at once.
TEST(BackendProcess, SigtermWhileWaitingForTheBoxEndsIt) {
  testsupport::TempDir cache;
  BackendRun run({"ruze3", "16", "ann", "t", "1", ""}, Environment("ruze3://RZNONE/9100?host=127.0.9.98", cache.path()),
                 true);
  ASSERT_TRUE(run.Write("page\n"));
  ASSERT_TRUE(run.Says("INFO: Waiting for the print server RZNONE", 30s)) << run.Said();
  run.Terminate();
  const std::optional<int> status = run.Ended(5s);
  ASSERT_TRUE(status) << run.Said();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
}

namespace {

constexpr const char* kRealMac = "00:1A:2B:3C:4D:5E";  // boxsim's own eth0

// A boxsim announcing itself often, keeping its jobs; mac, when given,
// is the hardware address its eth0 reports.
std::unique_ptr<testsupport::Boxsim> AnnouncingBox(const std::string& address, const std::string& serial,
                                                   const testsupport::TempDir& jobs, const std::string& mac = "") {
  std::vector<std::string> options = {"--serial",      serial,      "--jobs-dir",          jobs.path(),
                                      "--announce-to", "127.0.0.1", "--announce-interval", "200"};
  if (!mac.empty()) {
    const std::string state = jobs.File("state.json");
    std::ofstream(state) << R"({"eth0":{"mac":")" << mac << R"("}})";
    options.insert(options.end(), {"--state", state});
  }
  return std::make_unique<testsupport::Boxsim>(address, options);
}

}  // namespace

// Whom a following queue trusts: the box at its URI's host first; a box
// elsewhere only with the serial and the hardware address the queue
// recorded; an address remembered for an earlier URI never. The impostor
// claims the queue's serial and announces itself; it never gets a job.
TEST(BackendProcess, NoJobReachesAnImpostor) {
  const std::string R = "127.0.12.1", I = "127.0.12.2", M = "127.0.12.3", N = "127.0.12.9";
  struct Case {
    const char* what;
    std::string uri;
    std::string cache;        // the cache file before the job
    std::string impostorMac;  // empty: the real box's own
    bool realAtR, realAtM;
    const char* printedAt;        // nullptr: the job goes nowhere (a class's job ends)
    std::string earlierUri = {};  // a job printed first, at M, while the queue named this URI
  };
  // The cache as the backend writes it for a job without a queue name;
  // beside the entry, a line in the form of an earlier backend.
  const auto cached = [&](const std::string& uriHost, const std::string& address) {
    std::string text = "ruze3-addresses 2\nRZIMP " + I + "\n";
    if (!uriHost.empty()) text += "- RZIMP " + uriHost + " " + address + " " + kRealMac + "\n";
    return text;
  };
  const Case cases[] = {
      {"the URI's host answers; the cache names the impostor", "ruze3://RZIMP/9100?host=" + R, cached(R, I), "", true,
       false, "R"},
      {"the URI's host is away; nothing recorded to check a box elsewhere against", "ruze3://RZIMP/9100?host=" + N,
       cached("", ""), "", false, false, nullptr},
      {"the URI's host is away; the impostor's hardware address is not the recorded one",
       "ruze3://RZIMP/9100?host=" + N + "&mac=" + kRealMac, cached("", ""), "02:00:00:00:00:66", false, false, nullptr},
      {"the real box elsewhere with the recorded hardware address", "ruze3://RZIMP/9100?host=" + N + "&mac=" + kRealMac,
       cached("", ""), "02:00:00:00:00:66", false, true, "M"},
      {"after lpadmin -v: the entry made for the old host is not used, the new host answers",
       "ruze3://RZIMP/9100?host=" + R, cached(N, I), "", true, false, "R"},
      {"after lpadmin -v: the entry made for the old host is not used, the new host is away",
       "ruze3://RZIMP/9100?host=" + R, cached(N, I), "", false, false, nullptr},
      {"pointed away and back: what was kept for the host before is gone, a copy of the box's hardware address too",
       "ruze3://RZIMP/9100?host=" + R, cached(R, I), "", false, true, nullptr, "ruze3://RZIMP/9100?host=" + M},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir cache, realJobs, impostorJobs, movedJobs;
    std::ofstream(cache.File("ruze3-addresses")) << c.cache;
    const auto impostor = AnnouncingBox(I, "RZIMP", impostorJobs, c.impostorMac);
    ASSERT_TRUE(impostor->ready()) << impostor->Output();
    std::unique_ptr<testsupport::Boxsim> real;
    if (c.realAtR)
      real = std::make_unique<testsupport::Boxsim>(
          R, std::vector<std::string>{"--serial", "RZIMP", "--jobs-dir", realJobs.path()});
    if (c.realAtM) real = AnnouncingBox(M, "RZIMP", movedJobs);
    if (real) {
      ASSERT_TRUE(real->ready()) << real->Output();
    }
    if (!c.earlierUri.empty()) {
      BackendRun earlier({"ruze3", "19", "ann", "t", "1", ""}, Environment(c.earlierUri, cache.path()), true);
      ASSERT_TRUE(earlier.Write("page for the box where the queue pointed then\n"));
      earlier.CloseInput();
      EXPECT_TRUE(ExitedWith(earlier.Ended(30s), 0)) << earlier.Said();
      ASSERT_TRUE(testsupport::WaitUntil([&] { return Received(movedJobs).size() == 1; }, 10s)) << earlier.Said();
    }
    auto env = Environment(c.uri, cache.path());
    // A class's job ends after one search, so that one going nowhere ends.
    env.emplace_back("CLASS", "Trusted");
    BackendRun run({"ruze3", "20", "ann", "t", "1", ""}, env, true);
    ASSERT_TRUE(run.Write("page for the real box\n"));
    run.CloseInput();
    const std::optional<int> status = run.Ended(30s);
    EXPECT_TRUE(ExitedWith(status, c.printedAt ? 0 : 1)) << run.Said();
    EXPECT_TRUE(Received(impostorJobs).empty()) << run.Said();
    if (c.printedAt) {
      const testsupport::TempDir& jobs = std::string(c.printedAt) == "R" ? realJobs : movedJobs;
      EXPECT_TRUE(testsupport::WaitUntil([&] { return Received(jobs).size() == 1; }, 10s)) << run.Said();
    } else {
      EXPECT_NE(run.Said().find("INFO: Not printing to " + I + ": it reports the serial RZIMP"), std::string::npos)
          << run.Said();
      // The job's status names the box passed over, not a box switched off.
      EXPECT_NE(run.Said().find("and the box at " + I + " that reports its serial is not the one recorded"),
                std::string::npos)
          << run.Said();
    }
  }
}

// A queue made before hardware addresses were recorded learns its box's
// from the box's first answer at the URI's host; from then on a box
// elsewhere must report it.
TEST(BackendProcess, AnOlderQueueLearnsTheHardwareAddressAtItsHost) {
  const std::string R = "127.0.12.11", I = "127.0.12.12", M = "127.0.12.13";
  testsupport::TempDir cache, realJobs, impostorJobs, movedJobs;
  auto env = Environment("ruze3://RZLEARN/9100?host=" + R, cache.path());
  env.emplace_back("CLASS", "Trusted");
  const auto job = [&] {
    BackendRun run({"ruze3", "21", "ann", "t", "1", ""}, env, true);
    run.Write("page\n");
    run.CloseInput();
    const std::optional<int> status = run.Ended(30s);
    return std::make_pair(status, run.Said());
  };
  {
    testsupport::Boxsim real(R, {"--serial", "RZLEARN", "--jobs-dir", realJobs.path()});
    ASSERT_TRUE(real.ready()) << real.Output();
    const auto [status, said] = job();
    EXPECT_TRUE(ExitedWith(status, 0)) << said;
  }
  ASSERT_EQ(Received(realJobs).size(), 1u);
  const auto entry = backend::CachedEntry(cache.File("ruze3-addresses"), "", "RZLEARN", R);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->hardwareAddress, kRealMac);
  {
    const auto impostor = AnnouncingBox(I, "RZLEARN", impostorJobs, "02:00:00:00:00:66");
    ASSERT_TRUE(impostor->ready()) << impostor->Output();
    const auto [status, said] = job();
    EXPECT_TRUE(ExitedWith(status, 1)) << said;
    EXPECT_NE(said.find("INFO: Not printing to " + I +
                        ": it reports the serial RZLEARN but the hardware address "
                        "02:00:00:00:00:66, not 00:1A:2B:3C:4D:5E"),
              std::string::npos)
        << said;
    const auto moved = AnnouncingBox(M, "RZLEARN", movedJobs);
    ASSERT_TRUE(moved->ready()) << moved->Output();
    const auto [status2, said2] = job();
    EXPECT_TRUE(ExitedWith(status2, 0)) << said2;
    EXPECT_NE(said2.find("INFO: The print server RZLEARN is now at " + M), std::string::npos) << said2;
  }
  EXPECT_TRUE(Received(impostorJobs).empty());
  EXPECT_EQ(Received(movedJobs).size(), 1u);
}

// Run without arguments, as `lpinfo -v` runs it: every box heard is listed
// within the spooler's few seconds, however many of them never answer.
TEST(BackendProcess, ListsFortyBoxesWithFiveSilentWithinThreeSeconds) {
  testsupport::TempDir dir;
  testsupport::Boxsim boxes("127.0.13.1", {"--boxes", "40", "--serial", "RZMANY", "--announce-to", "127.0.0.1",
                                           "--announce-interval", "200", "--misbehave-boxes", "3,9,17,25,33=silent"});
  ASSERT_TRUE(boxes.ready()) << boxes.Output();
  const auto started = std::chrono::steady_clock::now();
  BackendRun run({"ruze3"}, {}, false);
  const std::optional<int> status = run.Ended(20s);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(ExitedWith(status, 0)) << run.Said();
  EXPECT_LT(took, 3500ms);
  const std::string said = run.Said();
  for (int i = 1; i <= 40; ++i) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "RZMANY-%02d", i);
    const std::string uri = "network ruze3://" + std::string(serial) + "/9100?host=127.0.13." + std::to_string(i) + " ";
    EXPECT_NE(said.find(uri), std::string::npos) << uri << "\n" << said;
  }
}

namespace {

// Runs the filter's side of the side channel with its descriptor 4 on
// channel; what it printed.
std::string AskSideChannel(int channel, const std::vector<std::string>& requests) {
  testsupport::TempDir dir;
  const std::string out = dir.File("answers");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(channel, 4);
    const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(log, 1);
    std::vector<char*> argv = {const_cast<char*>(RUZE_SIDECHANNEL_FILTER_PATH)};
    for (const std::string& r : requests) argv.push_back(const_cast<char*>(r.c_str()));
    argv.push_back(nullptr);
    ::execv(RUZE_SIDECHANNEL_FILTER_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// What a filter asks on the side channel is answered, before the box is
// reached and while the job goes to it, as the spooler's network backends
// answer it.
TEST(BackendProcess, AnswersTheSideChannelAsFiltersAskIt) {
  testsupport::TempDir jobs, cache;
  testsupport::Boxsim box("127.0.14.1", {"--serial", "RZSIDE", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();
  int channel[2];
  ASSERT_EQ(::socketpair(AF_LOCAL, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
  BackendRun run({"ruze3", "30", "ann", "t", "1", ""}, Environment("ruze3://RZSIDE/9100?host=127.0.14.1", cache.path()),
                 true, channel[0]);
  ::close(channel[0]);
  // Statuses: 1 ok, 7 not implemented.
  const std::string before = AskSideChannel(channel[1], {"bidi", "connected", "device-id", "drain", "soft-reset"});
  EXPECT_EQ(before,
            "bidi 1 \\x00\n"
            "connected 1 \\x00\n"
            "device-id 1 MFG:Generic;MDL:PostScript Printer;CMD:POSTSCRIPT;CLS:PRINTER;DES:Generic PostScript "
            "Printer;\n"
            "drain 7 \n"
            "soft-reset 7 \n")
      << run.Said();
  ASSERT_TRUE(run.Write(std::string(300000, 'x')));
  ASSERT_TRUE(run.Says("INFO: Sending the job to 127.0.14.1:9100", 20s)) << run.Said();
  EXPECT_EQ(AskSideChannel(channel[1], {"connected", "drain", "bidi"}),
            "connected 1 \\x01\n"
            "drain 1 \n"
            "bidi 1 \\x00\n")
      << run.Said();
  run.CloseInput();
  EXPECT_TRUE(ExitedWith(run.Ended(20s), 0)) << run.Said();
  ::close(channel[1]);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Received(jobs).size() == 1; }, 10s));
  EXPECT_EQ(Received(jobs)[0].size(), 300000u);
}

// A URI that can never work stops the queue rather than failing each job.
TEST(BackendProcess, AUriThatCanNeverWorkStopsTheQueue) {
  testsupport::TempDir cache;
  for (const char* uri : {"ruze3://RZ1/9100?host=::1", "ruze3://RZ1/0?host=127.0.14.5", "ruze3://RZ1/9100"}) {
    BackendRun run({"ruze3", "31", "ann", "t", "1", ""}, Environment(uri, cache.path()), true);
    EXPECT_TRUE(ExitedWith(run.Ended(10s), 4)) << uri << "\n" << run.Said();
    EXPECT_NE(run.Said().find("ERROR: "), std::string::npos) << run.Said();
  }
}
