// A Shell that keeps windows in memory: for tests and the test host.
//
// Every operation is recorded (`operations()`, e.g. "create engine", "title engine Mi juego",
// "destroy game-3") so tests can assert on what the core asked for. Close requests go to the
// window's listener like on a desktop (Cancel keeps the window); destroying calls the listener
// with Destroyed. Dialogs answer from a queue of scripted answers: a path means "chosen", an
// empty answer means "cancelled", and an empty queue cancels. Known folders are configurable.
// All methods are safe to call from any thread.
#pragma once

#include <deque>
#include <map>
#include <mutex>

#include "shell/shell.h"

namespace voran {

class HeadlessShell : public Shell {
 public:
  struct Window {
    WindowSpec spec;
    bool visible = true;
    bool focused = false;
    bool minimised = false;
    std::string title;
    std::vector<std::string> scripts;
  };

 protected:
  Result<void> create_window_impl(const WindowSpec& spec, WindowListener listener) override;
  bool window_exists_impl(const std::string& label) override;
  std::vector<std::string> window_labels_impl() override;
  void show_window_impl(const std::string& label) override;
  void hide_window_impl(const std::string& label) override;
  void focus_window_impl(const std::string& label) override;
  void unminimise_window_impl(const std::string& label) override;
  void set_window_title_impl(const std::string& label, const std::string& title) override;
  void close_window_impl(const std::string& label) override;
  void destroy_window_impl(const std::string& label) override;
  void eval_script_impl(const std::string& label, const std::string& script) override;
  std::optional<MonitorInfo> monitor_of_impl(const std::string& label) override;

  std::optional<std::filesystem::path> save_dialog_impl(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> open_dialog_impl(const FileDialogRequest& request) override;

  std::optional<std::filesystem::path> documents_folder_impl() override;
  std::optional<std::filesystem::path> downloads_folder_impl() override;

  void exit_impl(int status) override;

 public:

  // --- test controls ---
  // Next dialog answers, in order: a full path (chosen) or an empty path (cancelled).
  void queue_dialog_answer(std::filesystem::path answer);
  void set_documents_folder(std::optional<std::filesystem::path> folder);
  void set_downloads_folder(std::optional<std::filesystem::path> folder);
  void set_monitor(std::optional<MonitorInfo> monitor);
  // The next create_window fails with this text (once).
  void fail_next_window(std::string error);

  std::optional<Window> window(const std::string& label);
  std::vector<std::string> operations();
  std::vector<FileDialogRequest> dialogs();
  std::optional<int> exit_status();

 private:
  std::optional<std::filesystem::path> next_answer(const FileDialogRequest& request,
                                                   const char* kind);
  void record(std::string operation);  // callers hold mutex_

  std::mutex mutex_;
  std::map<std::string, Window> windows_;
  std::map<std::string, WindowListener> listeners_;
  std::vector<std::string> operations_;
  std::deque<std::filesystem::path> answers_;
  std::vector<FileDialogRequest> dialogs_;
  std::optional<std::filesystem::path> documents_;
  std::optional<std::filesystem::path> downloads_;
  std::optional<MonitorInfo> monitor_;
  std::optional<std::string> next_window_error_;
  std::optional<int> exit_status_;
};

}  // namespace voran
