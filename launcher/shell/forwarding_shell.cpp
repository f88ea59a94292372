/*
 * Stands in for a shell that is supplied later. Calls that need it go through target(), which
 * holds other threads back until attach or abandon has settled the matter; the call is then
 * forwarded or gets an empty answer. The mutex guards the pointer and the abandoned flag, while
 * the folders come from the constructor and need no waiting.
 */
#include "shell/forwarding_shell.h"

namespace voran {

// The constructing thread becomes the owner, which target() never blocks. If that thread is also
// the one to attach or abandon, waiting there would never end.
ForwardingShell::ForwardingShell(KnownFolders folders)
    : folders_(std::move(folders)), owner_(std::this_thread::get_id()) {}

// Only the address is kept, so the target must outlive the calls forwarded to it.
void ForwardingShell::attach(Shell& target) {
  {
    // Changed under the mutex, so a waiter cannot miss it between testing its condition and going
    // to sleep.
    std::lock_guard lock(mutex_);
    target_ = &target;
  }
  settled_.notify_all();
}

void ForwardingShell::abandon() {
  {
    std::lock_guard lock(mutex_);
    // Leaves the target alone: after an earlier attach, calls are still forwarded.
    abandoned_ = true;
  }
  settled_.notify_all();
}

// Null means that the owner asked before attach, or that the wait ended through abandon with no
// target. The lock ends on return, so a long forwarded call, such as a dialog, does not hold up
// other threads here.
Shell* ForwardingShell::target() {
  std::unique_lock lock(mutex_);
  if (std::this_thread::get_id() != owner_) {
    // The condition covers spurious wake-ups and lets a thread that comes after the decision pass
    // at once.
    settled_.wait(lock, [this] { return target_ || abandoned_; });
  }
  return target_;
}

Result<void> ForwardingShell::create_window_impl(const WindowSpec& spec, WindowListener listener) {
  // The listener is handed on only when there is a target; otherwise it is dropped with this call.
  if (auto* shell = target()) return shell->create_window(spec, std::move(listener));
  return fail(FailureCode::Unavailable, "No se pudo crear la ventana " + spec.label + ".");
}

bool ForwardingShell::window_exists_impl(const std::string& label) {
  auto* shell = target();
  return shell && shell->window_exists(label);
}

std::vector<std::string> ForwardingShell::window_labels_impl() {
  if (auto* shell = target()) return shell->window_labels();
  return {};
}

void ForwardingShell::show_window_impl(const std::string& label) {
  // Without a target the request is dropped, not queued: a later attach does not repeat it. The
  // other calls that return nothing behave the same.
  if (auto* shell = target()) shell->show_window(label);
}

void ForwardingShell::hide_window_impl(const std::string& label) {
  if (auto* shell = target()) shell->hide_window(label);
}

void ForwardingShell::focus_window_impl(const std::string& label) {
  if (auto* shell = target()) shell->focus_window(label);
}

void ForwardingShell::unminimise_window_impl(const std::string& label) {
  if (auto* shell = target()) shell->unminimise_window(label);
}

void ForwardingShell::set_window_title_impl(const std::string& label, const std::string& title) {
  if (auto* shell = target()) shell->set_window_title(label, title);
}

void ForwardingShell::close_window_impl(const std::string& label) {
  if (auto* shell = target()) shell->close_window(label);
}

void ForwardingShell::destroy_window_impl(const std::string& label) {
  if (auto* shell = target()) shell->destroy_window(label);
}

void ForwardingShell::eval_script_impl(const std::string& label, const std::string& script) {
  if (auto* shell = target()) shell->eval_script(label, script);
}

std::optional<MonitorInfo> ForwardingShell::monitor_of_impl(const std::string& label) {
  if (auto* shell = target()) return shell->monitor_of(label);
  return std::nullopt;
}

std::optional<std::filesystem::path> ForwardingShell::save_dialog_impl(const FileDialogRequest& request) {
  if (auto* shell = target()) return shell->save_dialog(request);
  return std::nullopt;
}

std::optional<std::filesystem::path> ForwardingShell::open_dialog_impl(const FileDialogRequest& request) {
  if (auto* shell = target()) return shell->open_dialog(request);
  return std::nullopt;
}

// Answered from the stored value on any thread, even before attach.
std::optional<std::filesystem::path> ForwardingShell::documents_folder_impl() { return folders_.documents; }

std::optional<std::filesystem::path> ForwardingShell::downloads_folder_impl() { return folders_.downloads; }

void ForwardingShell::exit_impl(int status) {
  if (auto* shell = target()) shell->exit(status);
}

}  // namespace voran
