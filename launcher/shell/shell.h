// The one door between the launcher's core and a window system.
//
// Every window, dialog, known folder and process-level facility the core needs goes through
// this interface. Backends: gtk/ (the real desktop) and headless/ (in-memory, for tests and the
// test host). Methods may be called from any thread; a backend carries window work out on its UI
// thread in request order and, where an answer is needed, the caller waits for it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"

namespace voran {

// What a new top-level web-view window looks like. Sizes are logical pixels.
struct WindowSpec {
  std::string label;
  std::string url;
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool centred = true;
  bool maximised = false;
  bool visible = true;
  // Port the navigation guard admits for this window (0 = the launcher's own scheme only).
  int guard_port = 0;
  // Start folder for the download prompt of this window.
  std::filesystem::path downloads_folder;
};

enum class WindowEvent { CloseRequested, Destroyed };

// Answer of a window-event listener for a close request.
enum class CloseDecision { Proceed, Cancel };

using WindowListener = std::function<CloseDecision(const std::string& label, WindowEvent event)>;

struct DialogFilter {
  std::string name;                     // e.g. "Proyecto VORAN (.vrn)"
  std::vector<std::string> extensions;  // without dots, e.g. {"vrn"}
};

struct FileDialogRequest {
  std::string title;
  std::optional<std::filesystem::path> start_folder;  // only passed when it is an existing folder
  std::string file_name;                              // prefilled name (save dialogs)
  std::vector<DialogFilter> filters;
};

struct MonitorInfo {
  int pixel_width = 0;
  int pixel_height = 0;
  double scale = 0;
};

// The one door, in the shape of a small cross-platform web-view library: the public methods
// are not virtual; they apply the rules every backend shares (a label is used by one window at a
// time, a dialog that cannot be shown counts as cancelled) and then call the protected `*_impl`
// method that each backend overrides.
class Shell {
 public:
  virtual ~Shell() = default;

  // Windows, found by label. A label already in use is refused with `duplicate_label`'s text.
  Result<void> create_window(const WindowSpec& spec, WindowListener listener);
  bool window_exists(const std::string& label) { return window_exists_impl(label); }
  std::vector<std::string> window_labels() { return window_labels_impl(); }
  void show_window(const std::string& label) { show_window_impl(label); }
  void hide_window(const std::string& label) { hide_window_impl(label); }
  void focus_window(const std::string& label) { focus_window_impl(label); }
  void unminimise_window(const std::string& label) { unminimise_window_impl(label); }
  void set_window_title(const std::string& label, const std::string& title) { set_window_title_impl(label, title); }
  // Asks the window to close: its listener sees a close request.
  void close_window(const std::string& label) { close_window_impl(label); }
  // Removes the window at once, without a close request.
  void destroy_window(const std::string& label) { destroy_window_impl(label); }
  void eval_script(const std::string& label, const std::string& script) { eval_script_impl(label, script); }
  std::optional<MonitorInfo> monitor_of(const std::string& label) { return monitor_of_impl(label); }

  // Native file dialogs. std::nullopt means cancelled, or that the dialog could not be shown.
  std::optional<std::filesystem::path> save_dialog(const FileDialogRequest& request);
  std::optional<std::filesystem::path> open_dialog(const FileDialogRequest& request);

  // Known folders; std::nullopt when the platform cannot resolve them.
  std::optional<std::filesystem::path> documents_folder() { return documents_folder_impl(); }
  std::optional<std::filesystem::path> downloads_folder() { return downloads_folder_impl(); }

  // Ends the process's event loop with the given status.
  void exit(int status) { exit_impl(status); }

  // The one refusal of a label in use. Backends that create windows on another thread check
  // again there (two creations may race) and refuse with the same failure.
  static Failure duplicate_label(const std::string& label);

 protected:
  virtual Result<void> create_window_impl(const WindowSpec& spec, WindowListener listener) = 0;
  virtual bool window_exists_impl(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels_impl() = 0;
  virtual void show_window_impl(const std::string& label) = 0;
  virtual void hide_window_impl(const std::string& label) = 0;
  virtual void focus_window_impl(const std::string& label) = 0;
  virtual void unminimise_window_impl(const std::string& label) = 0;
  virtual void set_window_title_impl(const std::string& label, const std::string& title) = 0;
  virtual void close_window_impl(const std::string& label) = 0;
  virtual void destroy_window_impl(const std::string& label) = 0;
  virtual void eval_script_impl(const std::string& label, const std::string& script) = 0;
  virtual std::optional<MonitorInfo> monitor_of_impl(const std::string& label) = 0;
  virtual std::optional<std::filesystem::path> save_dialog_impl(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> open_dialog_impl(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> documents_folder_impl() = 0;
  virtual std::optional<std::filesystem::path> downloads_folder_impl() = 0;
  virtual void exit_impl(int status) = 0;
};

}  // namespace voran
