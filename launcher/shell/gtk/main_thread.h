// Running work on the GTK main thread, in the order it was requested.
//
// GTK and WebKit may only be touched from the thread that runs the main loop. Other threads
// (the launch worker, the product servers, file-API workers, the close timer) hand their window
// work here; each task becomes one idle source of the same priority, which GLib dispatches in
// the order they were added — also while a modal dialog runs its own nested loop.
#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace voran::gtk {

// Records the calling thread as the main thread. Called once, before the main loop runs.
void adopt_main_thread();
bool on_main_thread();

// Queues a task for the main loop and returns at once.
void post_to_main(std::function<void()> task);

// Runs `fn` on the main thread and waits for its result. Called on the main thread it simply
// runs `fn` there and then.
template <typename Fn>
auto run_on_main(Fn fn) -> std::invoke_result_t<Fn> {
  using Result = std::invoke_result_t<Fn>;
  if (on_main_thread()) return fn();
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  post_to_main([promise, fn = std::move(fn)]() mutable {
    if constexpr (std::is_void_v<Result>) {
      fn();
      promise->set_value();
    } else {
      promise->set_value(fn());
    }
  });
  return future.get();
}

}  // namespace voran::gtk
