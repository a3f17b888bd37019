#include "platform/NameLookUp.h"

#ifndef _WIN32
#include <netdb.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/SocketApi.h"

namespace platform {
namespace {

bool SystemResolver(const QByteArray& name, int flags, sockaddr_in& out) {
  sock::EnsureStarted();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name.constData(), nullptr, &hints, &list) != 0 || !list) return false;
  std::memcpy(&out, list->ai_addr, sizeof out);
  ::freeaddrinfo(list);
  return true;
}

std::atomic<NameResolver> resolverForTests{nullptr};

// One look-up, shared by its caller and the thread that does it.
struct Pending {
  explicit Pending(QByteArray n) : name(std::move(n)) {}
  QByteArray name;
  bool finished = false;
  bool ok = false;
  sockaddr_in addr{};
};

class Pool {
 public:
  bool LookUp(const QByteArray& name, sockaddr_in& out, int timeoutMs) {
    auto pending = std::make_shared<Pending>(name);
    std::unique_lock<std::mutex> hold(m_);
    if (stopping_) return false;
    queue_.push_back(pending);
    if (idle_ == 0 && workers_.size() < kNameLookUpThreads && !StartWorker()) {
      // Not one thread to run it on: the look-up cannot happen.
      if (workers_.empty()) {
        queue_.pop_back();
        return false;
      }
    }
    work_.notify_one();
    const bool finished =
        done_.wait_for(hold, std::chrono::milliseconds(std::max(timeoutMs, 0)), [&] { return pending->finished; });
    if (!finished) {
      // Given up: a look-up nobody waits for is not started at all.
      queue_.erase(std::remove(queue_.begin(), queue_.end(), pending), queue_.end());
      return false;
    }
    if (pending->ok) out = pending->addr;
    return pending->ok;
  }

  // At exit: idle threads end and are joined, busy ones are left behind.
  void Stop() {
    std::list<Worker> idle;
    {
      const std::lock_guard<std::mutex> hold(m_);
      stopping_ = true;
      queue_.clear();
      for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->busy) {
          ++it;
          continue;
        }
        auto next = std::next(it);
        idle.splice(idle.end(), workers_, it);
        it = next;
      }
      for (Worker& w : workers_) w.thread.detach();
    }
    work_.notify_all();
    for (Worker& w : idle) w.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    bool busy = false;
  };

  // Called with m_ held.
  bool StartWorker() {
    workers_.emplace_back();
    Worker* self = &workers_.back();
    try {
      self->thread = std::thread([this, self] { Run(*self); });
    } catch (const std::system_error&) {
      workers_.pop_back();
      return false;
    }
    ++idle_;
    return true;
  }

  void Run(Worker& self) {
    std::unique_lock<std::mutex> hold(m_);
    for (;;) {
      work_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      std::shared_ptr<Pending> pending = std::move(queue_.front());
      queue_.pop_front();
      --idle_;
      self.busy = true;
      hold.unlock();
      const NameResolver resolve = resolverForTests.load();
      sockaddr_in addr{};
      const bool ok = resolve ? resolve(pending->name, addr) : SystemResolver(pending->name, 0, addr);
      hold.lock();
      self.busy = false;
      ++idle_;
      pending->ok = ok;
      pending->addr = addr;
      pending->finished = true;
      done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable work_;  // the queue has a look-up, or the pool stops
  std::condition_variable done_;  // some look-up finished
  std::deque<std::shared_ptr<Pending>> queue_;
  std::list<Worker> workers_;  // a list: each thread keeps a pointer to its entry
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// Never destroyed: a thread left inside the resolver at exit may still come
// back to it.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  static const struct StopAtExit {
    ~StopAtExit() { pool->Stop(); }
  } stopAtExit;
  return *pool;
}

}  // namespace

bool LookUpName(const QByteArray& name, sockaddr_in& out, int timeoutMs) {
  // A dotted address needs no name server.
  if (SystemResolver(name, AI_NUMERICHOST, out)) return true;
  return ThePool().LookUp(name, out, timeoutMs);
}

void SetNameResolverForTests(NameResolver resolver) { resolverForTests = resolver; }

}  // namespace platform
