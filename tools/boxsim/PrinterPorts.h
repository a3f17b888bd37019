#pragma once
// The raw TCP printer ports of the box: whatever a client sends on a
// printer's port is a print job; with a jobs folder each job becomes a file.
#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "EventLoop.h"

namespace boxsim {

// A printer that misbehaves on its port, for every job.
struct PortMisbehaviour {
  // After this many bytes of a job, read nothing for stallMs (a printer out
  // of paper): the sender's writes block. 0: never.
  std::size_t stallAfter = 0;
  int stallMs = 0;
  // After this many bytes, reset the connection and drop the job. 0: never.
  std::size_t resetAfter = 0;
};

class PrinterPorts {
 public:
  PrinterPorts(EventLoop& loop, const in_addr& addr, std::string jobsDir, PortMisbehaviour misbehaviour = {})
      : loop_(loop), addr_(addr), jobsDir_(std::move(jobsDir)), misbehaviour_(misbehaviour) {}
  ~PrinterPorts();
  PrinterPorts(const PrinterPorts&) = delete;
  PrinterPorts& operator=(const PrinterPorts&) = delete;

  // Listens on exactly these ports, opening and closing listeners as needed.
  // False (err set) when a port cannot be opened; the others still serve.
  bool Sync(const std::set<uint16_t>& ports, std::string& err);

 private:
  struct Job {
    int fd = -1;
    uint16_t port = 0;
    int number = 0;
    int file = -1;  // -1: discard
    std::string partPath;
    std::size_t bytes = 0;
    bool stalled = false;
  };

  void Accept(int listenFd, uint16_t port);
  void StartJob(Job& job);
  void OnData(uint64_t id);
  void Finish(uint64_t id);
  void Reset(uint64_t id);

  EventLoop& loop_;
  in_addr addr_;
  std::string jobsDir_;
  PortMisbehaviour misbehaviour_;
  std::map<uint16_t, int> listeners_;
  std::map<uint64_t, std::unique_ptr<Job>> jobs_;
  uint64_t nextId_ = 1;
  int jobCount_ = 0;
};

}  // namespace boxsim
