// A Shell that stands in for the window system until it exists.
//
// The desktop launcher starts its servers while the GTK/WebKit side is still being loaded; the
// servers get this shell. Once the real shell is attached every call is handed to it. Calls that
// arrive before then wait for it, except on the thread that attaches it (that thread cannot wait
// for itself), where they get the answers of a shell without windows. If the real shell never
// comes (the start failed), `abandon` releases every waiting call with those same answers.
// The known folders are answered here from the start: the start-up steps ask for them before any
// window system is up.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/shell.h"

namespace voran {

struct KnownFolders {
  std::optional<std::filesystem::path> documents;
  std::optional<std::filesystem::path> downloads;
};

class ForwardingShell final : public Shell {
 public:
  // The calling thread is the one that will attach the real shell.
  explicit ForwardingShell(KnownFolders folders);

  // Hands every later call, and every waiting one, to `target`, which must outlive this shell.
  void attach(Shell& target);
  // The real shell will not come: waiting and later calls get the answers of no windows.
  void abandon();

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

 private:
  // The real shell once there is one; nullptr when it will not come (or cannot be waited for).
  Shell* target();

  const KnownFolders folders_;
  const std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable settled_;
  Shell* target_ = nullptr;
  bool abandoned_ = false;
};

}  // namespace voran
