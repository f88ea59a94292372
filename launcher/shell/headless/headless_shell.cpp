/*
 * Plays the window system with two maps keyed by label, one of window state and one of listeners,
 * and a log of the operations asked for. One non-recursive mutex guards it all, so a listener is
 * fetched under the lock and called after its release. Closing asks the listener first and then
 * goes through destruction, which drops both map entries before it reports the end.
 */
#include "headless_shell.h"

namespace voran {

void HeadlessShell::record(std::string operation) { operations_.push_back(std::move(operation)); }

Result<void> HeadlessShell::create_window_impl(const WindowSpec& spec, WindowListener listener) {
  std::lock_guard hold(mutex_);
  // The scripted error is used up here, so it hits one creation. Shell::create_window has already
  // turned away a label in use, so such a call does not spend the error.
  if (next_window_error_) {
    auto error = std::move(*next_window_error_);
    next_window_error_.reset();
    record("create-failed " + spec.label);
    return fail(FailureCode::Unavailable, std::move(error));
  }
  // Checked again under the lock, because the check in Shell::create_window let go of it and
  // another thread may have taken the label since.
  if (windows_.contains(spec.label)) return fail(duplicate_label(spec.label));
  Window window;
  window.spec = spec;
  window.visible = spec.visible;
  window.title = spec.title;
  windows_[spec.label] = std::move(window);
  // An empty listener is not stored; closing such a window goes straight to destruction.
  if (listener) listeners_[spec.label] = std::move(listener);
  record("create " + spec.label);
  return {};
}

bool HeadlessShell::window_exists_impl(const std::string& label) {
  std::lock_guard hold(mutex_);
  return windows_.contains(label);
}

std::vector<std::string> HeadlessShell::window_labels_impl() {
  std::lock_guard hold(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

void HeadlessShell::show_window_impl(const std::string& label) {
  std::lock_guard hold(mutex_);
  // An unknown label changes nothing but is still logged; hiding, unminimising and titling do the
  // same.
  if (auto it = windows_.find(label); it != windows_.end()) it->second.visible = true;
  record("show " + label);
}

void HeadlessShell::hide_window_impl(const std::string& label) {
  std::lock_guard hold(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.visible = false;
  record("hide " + label);
}

void HeadlessShell::focus_window_impl(const std::string& label) {
  std::lock_guard hold(mutex_);
  // Clears the flag on the other windows in the same pass, so at most one has the focus; an
  // unknown label leaves none focused.
  for (auto& [name, window] : windows_) window.focused = name == label;
  record("focus " + label);
}

void HeadlessShell::unminimise_window_impl(const std::string& label) {
  std::lock_guard hold(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.minimised = false;
  record("unminimise " + label);
}

void HeadlessShell::set_window_title_impl(const std::string& label, const std::string& title) {
  std::lock_guard hold(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.title = title;
  record("title " + label + " " + title);
}

void HeadlessShell::close_window_impl(const std::string& label) {
  WindowListener listener;
  {
    std::lock_guard hold(mutex_);
    record("close " + label);
    if (!windows_.contains(label)) return;
    // Copied rather than moved: after Cancel the window stays and its listener must answer the
    // next request.
    if (auto it = listeners_.find(label); it != listeners_.end()) listener = it->second;
  }
  // Listeners run without the lock: they call back into the shell, as on a desktop.
  if (listener && listener(label, WindowEvent::CloseRequested) == CloseDecision::Cancel) return;
  // Takes the mutex itself, so it must run after the block above. A close that proceeds logs
  // "close game-3" and then "destroy game-3".
  destroy_window(label);
}

void HeadlessShell::destroy_window_impl(const std::string& label) {
  WindowListener listener;
  {
    std::lock_guard hold(mutex_);
    record("destroy " + label);
    // A second destroy finds nothing to erase and stops here, so Destroyed is reported once per
    // window.
    if (windows_.erase(label) == 0) return;
    if (auto it = listeners_.find(label); it != listeners_.end()) {
      // Moved out and erased before the call, so a listener that reopens the same label does not
      // lose its new entry.
      listener = std::move(it->second);
      listeners_.erase(it);
    }
  }
  if (listener) listener(label, WindowEvent::Destroyed);
}

void HeadlessShell::eval_script_impl(const std::string& label, const std::string& script) {
  std::lock_guard hold(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.scripts.push_back(script);
  record("eval " + label + " " + script);
}

std::optional<MonitorInfo> HeadlessShell::monitor_of_impl(const std::string& label) {
  std::lock_guard hold(mutex_);
  if (!windows_.contains(label)) return std::nullopt;
  return monitor_;
}

std::optional<std::filesystem::path> HeadlessShell::next_answer(const FileDialogRequest& request,
                                                                const char* kind) {
  std::lock_guard hold(mutex_);
  dialogs_.push_back(request);
  record(std::string(kind) + " " + request.title);
  // With "/p/a.vrn" and an empty path queued, the first dialog returns the path, the second pops
  // the empty one and returns nothing, and a third finds the queue empty.
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.empty()) return std::nullopt;
  return answer;
}

std::optional<std::filesystem::path> HeadlessShell::save_dialog_impl(const FileDialogRequest& request) {
  return next_answer(request, "save-dialog");
}

std::optional<std::filesystem::path> HeadlessShell::open_dialog_impl(const FileDialogRequest& request) {
  return next_answer(request, "open-dialog");
}

std::optional<std::filesystem::path> HeadlessShell::documents_folder_impl() {
  std::lock_guard hold(mutex_);
  return documents_;
}

std::optional<std::filesystem::path> HeadlessShell::downloads_folder_impl() {
  std::lock_guard hold(mutex_);
  return downloads_;
}

void HeadlessShell::exit_impl(int status) {
  std::lock_guard hold(mutex_);
  // Only noted: windows stay and no listener is called; a later exit overwrites the status.
  exit_status_ = status;
  record("exit " + std::to_string(status));
}

void HeadlessShell::queue_dialog_answer(std::filesystem::path answer) {
  std::lock_guard hold(mutex_);
  answers_.push_back(std::move(answer));
}

void HeadlessShell::set_documents_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard hold(mutex_);
  documents_ = std::move(folder);
}

void HeadlessShell::set_downloads_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard hold(mutex_);
  downloads_ = std::move(folder);
}

void HeadlessShell::set_monitor(std::optional<MonitorInfo> monitor) {
  std::lock_guard hold(mutex_);
  monitor_ = monitor;
}

void HeadlessShell::fail_next_window(std::string error) {
  std::lock_guard hold(mutex_);
  next_window_error_ = std::move(error);
}

std::optional<HeadlessShell::Window> HeadlessShell::window(const std::string& label) {
  std::lock_guard hold(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> HeadlessShell::operations() {
  std::lock_guard hold(mutex_);
  return operations_;
}

std::vector<FileDialogRequest> HeadlessShell::dialogs() {
  std::lock_guard hold(mutex_);
  return dialogs_;
}

std::optional<int> HeadlessShell::exit_status() {
  std::lock_guard hold(mutex_);
  return exit_status_;
}

}  // namespace voran
