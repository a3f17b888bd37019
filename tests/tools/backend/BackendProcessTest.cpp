// The backend program run as the spooler runs it (environment, arguments,
// the job on standard input or in a file, SIGTERM), against boxsim: what
// reaches the printer's port, what the backend tells the spooler, and how
// it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <chrono>
#include <fstream>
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
  BackendRun(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
             bool pipeInput) {
    int in[2] = {-1, -1};
    if (pipeInput && ::pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (pipeInput) ::dup2(in[0], 0);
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
  const size_t stopped = said.find("STATE: +other\nINFO: The printer at 127.0.9.80:9100 does not take data");
  EXPECT_NE(stopped, std::string::npos) << said;
  EXPECT_NE(said.find("STATE: -other\n", stopped), std::string::npos) << said;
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
    EXPECT_TRUE(ExitedWith(status, 1)) << resetAfter << "\n" << run.Said();
    EXPECT_NE(run.Said().find("ERROR: "), std::string::npos) << run.Said();
    EXPECT_EQ(run.Said().find("Ready to print"), std::string::npos) << run.Said();
    EXPECT_TRUE(Received(jobs).empty());
  }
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
  const auto env = Environment("ruze3://RZPROC4/9100?host=127.0.9.99", cache.path());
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
    EXPECT_EQ(backend::CachedAddress(cache.File("ruze3-addresses"), "RZPROC4"), "127.0.9.83");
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
  ASSERT_TRUE(run.Says("INFO: Waiting for the print server RZNONE", 30s)) << run.Said();
  run.Terminate();
  const std::optional<int> status = run.Ended(5s);
  ASSERT_TRUE(status) << run.Said();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
}
