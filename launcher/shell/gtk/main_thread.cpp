/*
 * Wraps each task in a heap-allocated std::function handed to GLib as an idle source; run_task
 * runs it once and delete_task frees it when the source goes. adopt_main_thread must come first,
 * as on_main_thread compares against the id it stores.
 */
#include "main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace voran::gtk {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_task(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void adopt_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id.load(); }

void post_to_main(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  delete_task);
}

}  // namespace voran::gtk
