// The desktop Shell: GTK 3 windows holding WebKitGTK web views.
//
// Every GTK call happens on the main thread. Calls from other threads are posted to the main
// loop in request order; those that answer something (create a window, monitor, dialogs) wait
// for the answer. Calls made on the main thread run at once.
//
// The launcher page is served from voran://app/ (a secure, CORS-enabled scheme) straight from
// the compiled-in bytes; `POST voran://app/__ipc/{command}` is the Command Bridge and is
// answered only for the web view of the window labelled `main`.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk_module.h"
#include "shell/shell.h"

namespace voran {
class CommandBridge;
}

namespace voran::gtk {

struct GtkShellOptions {
  // Where the web views keep local storage, IndexedDB and their caches.
  std::filesystem::path web_data_folder;
  // The page answered at voran://app/.
  std::string_view launcher_page;
  // Ends the application with a status (called on the main thread).
  std::function<void(int status)> on_exit;
};

class GtkShell final : public Shell {
 public:
  explicit GtkShell(GtkShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Wired after construction: the commands need the shell first.
  void set_command_bridge(CommandBridge* bridge);
  void set_download_chooser(DownloadChooser chooser);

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

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace voran::gtk
