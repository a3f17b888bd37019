#pragma once
// A boxsim process on its own loopback address for one test, with its
// request log.
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace testsupport {

class Boxsim {
 public:
  // Starts boxsim on address (no announcements) with extra options; ready()
  // tells whether it came up.
  explicit Boxsim(std::string address, std::vector<std::string> extra = {}) : address_(std::move(address)) {
    std::vector<std::string> args = {
        "--address", address_, "--announce-to", "off", "--log", dir_.File("requests.log"), "--exit-with-parent"};
    args.insert(args.end(), extra.begin(), extra.end());
    ready_ = process_.Start(BinPath("boxsim"), args) &&
             WaitUntil([this] { return process_.Log().find("boxsim ready") != std::string::npos; },
                       std::chrono::seconds(30));
  }
  bool ready() const { return ready_; }
  const std::string& address() const { return address_; }
  std::string Output() const { return process_.Log(); }

  // The request payloads boxsim received, one per line.
  std::vector<std::string> Requests() const {
    std::ifstream in(dir_.File("requests.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string address_;
  TempDir dir_;
  ChildProcess process_;
  bool ready_ = false;
};

}  // namespace testsupport
