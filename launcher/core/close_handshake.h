// The Engine Close Handshake.
//
// The first close request of the engine window is cancelled: the page is asked to finish (save)
// through its close hook and then asks its server to destroy the window. If the page never
// answers, a timer destroys the window 1.5 s after that first request. A second close request
// while the flag is set closes the window at once.
//
// The Closing Flag is read and set in one atomic exchange, so two close requests that arrive
// together start one handshake only. The timer destroys only the engine window it was started
// for: an engine window launched again in the meantime is left alone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/shell.h"

namespace voran {

inline constexpr const char* kEngineCloseHook = "try{window.__vlClose&&window.__vlClose()}catch(e){}";

class EngineCloseHandshake {
 public:
  explicit EngineCloseHandshake(Shell& shell,
                                std::chrono::milliseconds grace = std::chrono::milliseconds(1500));
  ~EngineCloseHandshake();  // wakes and joins pending timers
  EngineCloseHandshake(const EngineCloseHandshake&) = delete;
  EngineCloseHandshake& operator=(const EngineCloseHandshake&) = delete;

  // A new engine window is about to be created: clear the flag.
  void engine_launched();
  // The engine window's close request.
  CloseDecision close_requested();
  bool closing() const { return closing_.load(); }

 private:
  void start_timer(std::uint64_t window_generation);

  Shell& shell_;
  std::chrono::milliseconds grace_;
  std::atomic<bool> closing_{false};
  std::atomic<std::uint64_t> generation_{0};

  std::mutex timers_mutex_;
  std::condition_variable stop_signal_;
  bool stopping_ = false;
  struct Timer {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Timer> timers_;
};

}  // namespace voran
