// Slows down anyone guessing session keys or room codes: after `limit` wrong answers from one
// address within the window, that address is refused until the window has passed.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace voran::relay {

class GuessThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  GuessThrottle(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  bool blocked(const std::string& address, Clock::time_point now = Clock::now());
  void record_failure(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point window_start;
  };
  void forget_old(Clock::time_point now);

  const int limit_;
  const std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  Clock::time_point last_sweep_{};
};

}  // namespace voran::relay
