/*
 * Runs queued connection jobs on threads that are added on demand and then reused. The queue, the
 * thread list, idle_ and stopping_ share one mutex, which work() releases while a job runs.
 */
#include "connection_workers.h"

namespace voran {

ConnectionWorkers::~ConnectionWorkers() { shutdown(); }

void ConnectionWorkers::enqueue(std::function<void()> job) {
  // With one idle thread and two queued jobs, 1 < 2 starts another thread if the ceiling allows.
  std::lock_guard hold(mutex_);
  jobs_.push_back(std::move(job));
  // A thread is started only when every existing one is busy.
  if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void ConnectionWorkers::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard hold(mutex_);
    stopping_ = true;
    // Taking the list leaves it empty, so the destructor's repeated call joins nothing twice.
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& thread : threads) thread.join();
}

void ConnectionWorkers::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock hold(mutex_);
      ++idle_;
      wake_.wait(hold, [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (jobs_.empty()) return;  // stopping, nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace voran
