// The threads that serve a product server's connections: one per open connection, started when
// needed up to a ceiling and kept for the next ones.
//
// The HTTP library's own pool has a fixed number of threads, each held by one connection for as
// long as that connection stays open: sixteen slow or idle connections were enough to leave
// hello, the pages and the file API waiting. Here every connection finds a thread while fewer
// than `max_threads` are busy; beyond that, connections wait their turn in arrival order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace voran {

class ConnectionWorkers final : public httplib::TaskQueue {
 public:
  explicit ConnectionWorkers(std::size_t max_threads) : max_threads_(max_threads) {}
  ~ConnectionWorkers() override;

  void enqueue(std::function<void()> job) override;
  // Lets queued jobs finish, then joins every thread.
  void shutdown() override;

 private:
  void work();

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace voran
