/*
 * Counts wrong answers per address in windows that start at the first failure; blocked() adds
 * nothing to the count, so callers report each failure through record_failure().
 */
#include "guess_throttle.h"

namespace voran::relay {

bool GuessThrottle::blocked(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  if (it == entries_.end()) return false;
  if (now - it->second.window_start >= window_) {
    entries_.erase(it);
    return false;
  }
  return it->second.failures >= limit_;
}

void GuessThrottle::record_failure(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  forget_old(now);
  Entry& entry = entries_[address];
  // The sweep runs at most once per window, so an expired entry may remain; here it restarts and
  // counts 1.
  if (entry.failures == 0 || now - entry.window_start >= window_) {
    entry.failures = 0;
    entry.window_start = now;
  }
  ++entry.failures;
}

void GuessThrottle::forget_old(Clock::time_point now) {
  if (now - last_sweep_ < window_) return;
  last_sweep_ = now;
  std::erase_if(entries_, [&](const auto& item) { return now - item.second.window_start >= window_; });
}

}  // namespace voran::relay
