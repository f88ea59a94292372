// Per-connection pacing: a token bucket for frames and one for bytes. A connection that sends
// too fast is not cut off; its next read waits until the buckets refill, so TCP pushes back on
// the sender and no frame is lost.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace voran::relay {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double frames_per_second, double frame_burst, double bytes_per_second)
      : frame_rate_(frames_per_second),
        frame_burst_(frame_burst),
        byte_rate_(bytes_per_second),
        byte_burst_(bytes_per_second),
        frames_(frame_burst),
        bytes_(bytes_per_second),
        last_(Clock::now()) {}

  // Takes one frame of `size` bytes and answers how long to wait before reading the next one.
  Clock::duration take(std::size_t size, Clock::time_point now = Clock::now()) {
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    frames_ = std::min(frame_burst_, frames_ + elapsed * frame_rate_) - 1.0;
    bytes_ = std::min(byte_burst_, bytes_ + elapsed * byte_rate_) - static_cast<double>(size);
    const double wait = std::max({0.0, -frames_ / frame_rate_, -bytes_ / byte_rate_});
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
  }

 private:
  double frame_rate_, frame_burst_, byte_rate_, byte_burst_;
  double frames_, bytes_;
  Clock::time_point last_;
};

}  // namespace voran::relay
