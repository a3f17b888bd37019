/*
 * Runs a private mosquitto broker for one test, plus a libmosquitto client that answers requests
 * through it. Start writes a password file and a config with a plain listener on port 61613 and
 * any extra lines, such as the TLS listeners from StartWithTls. Launch then spawns the broker and
 * waits until every listener accepts TCP. Stop saves the run's log so Restart, which reuses the
 * same config, keeps it in Log(). Responder's callbacks run on libmosquitto's thread and share
 * state with the caller under Impl's mutex.
 */
#include "MosquittoBroker.h"

#include <mosquitto.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

extern char** environ;

namespace mqtttest {

namespace {

// Returns true only when the command, found on PATH, exits normally with status 0; a spawn
// failure, a signal or a nonzero status all give false. args is taken by value so its strings can
// supply the writable char pointers argv needs.
bool RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// mosquitto started as root reads its password file as this user.
void GiveToBrokerUser(const std::string& path, mode_t mode) {
  ::chmod(path.c_str(), mode);
  // Only root can chown, so other users stop after the chmod.
  if (::geteuid() != 0) return;
  if (const passwd* pw = ::getpwnam("mosquitto")) {
    // If the chown fails, read bits for group and others are added so the broker user can still
    // read the file: 0600 becomes 0644.
    if (::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0) ::chmod(path.c_str(), mode | 0044);
  }
}

}  // namespace

// Makes three certificates in order, each only if the previous one succeeded: a self-signed CA, an
// unrelated second CA, then a broker certificate signed by the first CA with the given
// subjectAltName and marked not a CA. The CA keys stay in dir and are not put in out.
bool MakeTlsFiles(const testsupport::TempDir& dir, const std::string& altNames, TlsFiles& out, std::string& why) {
  out = {dir.File("ca.pem"), dir.File("other-ca.pem"), dir.File("broker.pem"), dir.File("broker.key")};
  // P-256 keys: made in milliseconds, where RSA keys take a while.
  const std::vector<std::string> newKey{"-newkey", "ec",    "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes",  "-days", "2"};
  const auto req = [&](std::vector<std::string> args) {
    std::vector<std::string> all{"openssl", "req", "-x509", "-batch"};
    all.insert(all.end(), newKey.begin(), newKey.end());
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all);
  };
  const bool ok = req({"-keyout", dir.File("ca.key"), "-out", out.ca, "-subj", "/CN=ruze3 test CA"}) &&
                  req({"-keyout", dir.File("other-ca.key"), "-out", out.otherCa, "-subj", "/CN=ruze3 other CA"}) &&
                  req({"-CA", out.ca, "-CAkey", dir.File("ca.key"), "-keyout", out.key, "-out", out.cert, "-subj",
                       "/CN=ruze3 test broker", "-addext", "subjectAltName=" + altNames, "-addext",
                       "basicConstraints=critical,CA:FALSE"});
  // why is written only on failure.
  if (!ok) why = "openssl req failed\n";
  return ok;
}

bool MosquittoBroker::StartWithTls(const std::string& address, const TlsFiles& files,
                                   const std::vector<std::string>& tlsAddresses) {
  // mosquitto, started as root, reads them as its own user.
  GiveToBrokerUser(files.key, 0600);
  GiveToBrokerUser(files.cert, 0644);
  std::string listeners;
  for (const std::string& a : tlsAddresses)
    listeners +=
        "listener " + std::to_string(kTlsPort) + " " + a + "\ncertfile " + files.cert + "\nkeyfile " + files.key + "\n";
  // Saved so that Launch, on this start and on each restart, also waits for these ports.
  tlsAddresses_ = tlsAddresses;
  return Start(address, {{kToolUser, kToolPassword}}, listeners);
}

bool MosquittoBroker::Start(const std::string& address, const Users& users, const std::string& extraConfig) {
  address_ = address;
  const std::string passwd = dir_.File("passwd");
  const std::string conf = dir_.File("mosquitto.conf");
  { std::ofstream(passwd).flush(); }
  for (const auto& [user, pass] : users) {
    if (!RunTool({"mosquitto_passwd", "-b", passwd, user, pass})) {
      error_ = "mosquitto_passwd failed\n";
      return false;
    }
  }
  GiveToBrokerUser(passwd, 0600);
  {
    // The inner scope closes the stream before the file's mode is set and the broker reads it. The
    // subscribe and unsubscribe log types produce the lines that the two wait methods search.
    std::ofstream c(conf);
    c << "listener 61613 " << address << "\n"
      << "allow_anonymous false\n"
      << "password_file " << passwd << "\n"
      << "persistence false\n"
      << "log_dest stderr\n"
      << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\nlog_type subscribe\n"
      << "log_type unsubscribe\n"
      << extraConfig;
  }
  GiveToBrokerUser(conf, 0644);
  return Launch();
}

void MosquittoBroker::Stop() {
  // Log() puts logSoFar_ before the current run's output, so nothing is lost when the process is
  // started again.
  logSoFar_ += proc_.Log();
  proc_.Stop();
}

// Reuses the config file and tlsAddresses_ from the last Start; error_ is not cleared.
bool MosquittoBroker::Restart() { return Launch(); }

bool MosquittoBroker::Launch() {
  const std::string& address = address_;
  if (!proc_.Start("/usr/sbin/mosquitto", {"-c", dir_.File("mosquitto.conf")})) {
    error_ = "cannot start mosquitto\n";
    return false;
  }
  if (!testsupport::WaitForTcpPort(address, 61613, std::chrono::milliseconds(5000))) {
    error_ = "mosquitto does not listen on " + address + ":61613\n";
    return false;
  }
  for (const std::string& a : tlsAddresses_) {
    if (!testsupport::WaitForTcpPort(a, kTlsPort, std::chrono::milliseconds(5000))) {
      error_ = "mosquitto does not listen on " + a + ":" + std::to_string(kTlsPort) + "\n";
      return false;
    }
  }
  return true;
}

bool MosquittoBroker::WaitForSubscription(const std::string& topic, int timeoutMs) const {
  // The broker logs each subscription as "<client id> <qos> <topic>".
  return testsupport::WaitUntil([&] { return proc_.Log().find(" 0 " + topic + "\n") != std::string::npos; },
                                std::chrono::milliseconds(timeoutMs));
}

// Each subscription line " 0 topic\n" also contains " topic\n", so the difference between the two
// counts is the number of unsubscriptions. One subscribe and one unsubscribe give 2 > 1.
bool MosquittoBroker::WaitForUnsubscription(const std::string& topic, int timeoutMs) const {
  // An unsubscription is logged as "<client id> <topic>", without the QoS.
  const auto count = [](const std::string& log, const std::string& what) {
    int n = 0;
    // The search resumes at at + 1, so overlapping matches are counted too.
    for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  return testsupport::WaitUntil(
      [&] {
        const std::string log = proc_.Log();
        return count(log, " " + topic + "\n") > count(log, " 0 " + topic + "\n");
      },
      std::chrono::milliseconds(timeoutMs));
}

// subscribed, requests and last are touched only under m, because the network thread writes them
// while the caller reads them.
struct Responder::Impl {
  mosquitto* mosq = nullptr;
  std::string serial;
  std::vector<std::string> replies;
  mutable std::mutex m;
  std::condition_variable cv;
  bool subscribed = false;
  int requests = 0;
  std::string last;
};

Responder::Responder() : d_(new Impl) { mosquitto_lib_init(); }

Responder::~Responder() {
  if (d_->mosq) {
    mosquitto_disconnect(d_->mosq);
    // Stopping without force joins the loop thread before mosq and Impl are freed.
    mosquitto_loop_stop(d_->mosq, false);
    mosquitto_destroy(d_->mosq);
  }
  delete d_;
  mosquitto_lib_cleanup();
}

bool Responder::Start(const std::string& host, const std::string& serial, std::vector<std::string> replies) {
  d_->serial = serial;
  d_->replies = std::move(replies);
  // d_ becomes the obj pointer that every callback receives.
  d_->mosq = mosquitto_new(("responder-" + serial).c_str(), true, d_);
  if (!d_->mosq) return false;
  mosquitto_username_pw_set(d_->mosq, kToolUser, kToolPassword);
  // The subscription is sent on every successful connect, reconnects included.
  mosquitto_connect_callback_set(d_->mosq, [](mosquitto* m, void* obj, int rc) {
    if (rc == 0) mosquitto_subscribe(m, nullptr, static_cast<Impl*>(obj)->serial.c_str(), 0);
  });
  mosquitto_subscribe_callback_set(d_->mosq, [](mosquitto*, void* obj, int, int, const int*) {
    auto* d = static_cast<Impl*>(obj);
    std::lock_guard<std::mutex> lock(d->m);
    d->subscribed = true;
    d->cv.notify_all();
  });
  // The count and last payload are updated under the lock. The replies are published outside it,
  // each as a separate non-retained QoS 0 message, in order.
  mosquitto_message_callback_set(d_->mosq, [](mosquitto* m, void* obj, const mosquitto_message* msg) {
    auto* d = static_cast<Impl*>(obj);
    {
      std::lock_guard<std::mutex> lock(d->m);
      ++d->requests;
      d->last.assign(static_cast<const char*>(msg->payload), size_t(msg->payloadlen));
    }
    const std::string topic = d->serial + "@return";
    for (const auto& r : d->replies) mosquitto_publish(m, nullptr, topic.c_str(), int(r.size()), r.data(), 0, false);
  });
  if (mosquitto_connect(d_->mosq, host.c_str(), 61613, 30) != MOSQ_ERR_SUCCESS) return false;
  if (mosquitto_loop_start(d_->mosq) != MOSQ_ERR_SUCCESS) return false;
  std::unique_lock<std::mutex> lock(d_->m);
  // Returns false if no SUBACK arrives within 5 s; mosq is then kept for the destructor to
  // release.
  return d_->cv.wait_for(lock, std::chrono::seconds(5), [this] { return d_->subscribed; });
}

int Responder::Requests() const {
  std::lock_guard<std::mutex> lock(d_->m);
  return d_->requests;
}

std::string Responder::LastRequest() const {
  std::lock_guard<std::mutex> lock(d_->m);
  return d_->last;
}

}  // namespace mqtttest
