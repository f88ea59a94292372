/*
 * Gives the engine page a grace period to finish before its window is destroyed. The first close
 * request sets the flag, runs the page's hook and starts a timer thread; a launch clears the flag
 * and raises the generation, which disarms older timers.
 */
#include "close_handshake.h"

namespace voran {

EngineCloseHandshake::EngineCloseHandshake(Shell& shell, std::chrono::milliseconds grace)
    : shell_(shell), grace_(grace) {}

EngineCloseHandshake::~EngineCloseHandshake() {
  std::list<Timer> timers;
  {
    std::lock_guard lock(timers_mutex_);
    stopping_ = true;
    timers.swap(timers_);
  }
  // Joined without the mutex, because a woken timer must take it again to leave its wait.
  stop_signal_.notify_all();
  for (auto& timer : timers) timer.thread.join();
}

void EngineCloseHandshake::engine_launched() {
  generation_.fetch_add(1);
  closing_.store(false);
}

CloseDecision EngineCloseHandshake::close_requested() {
  if (closing_.exchange(true)) return CloseDecision::Proceed;
  shell_.eval_script("engine", kEngineCloseHook);
  start_timer(generation_.load());
  return CloseDecision::Cancel;
}

void EngineCloseHandshake::start_timer(std::uint64_t window_generation) {
  std::lock_guard lock(timers_mutex_);
  if (stopping_) return;
  // Timers of earlier handshakes that have run out are joined here, so they do not pile up.
  timers_.remove_if([](Timer& timer) {
    if (!timer.done->load()) return false;
    timer.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, window_generation, done] {
    std::unique_lock wait_lock(timers_mutex_);
    bool stopped = stop_signal_.wait_for(wait_lock, grace_, [this] { return stopping_; });
    wait_lock.unlock();
    // A timer started in generation 1 that wakes after a relaunch reads 2 and leaves the new
    // window alone.
    if (!stopped && generation_.load() == window_generation && shell_.window_exists("engine")) {
      shell_.destroy_window("engine");
    }
    done->store(true);
  });
  timers_.push_back({std::move(thread), std::move(done)});
}

}  // namespace voran
