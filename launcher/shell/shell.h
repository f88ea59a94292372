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

// Result of an operation that may fail with the shell's own error text.
struct ShellResult {
  bool ok = true;
  std::string error;
  static ShellResult success() { return {}; }
  static ShellResult failure(std::string message) { return {false, std::move(message)}; }
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Windows, found by label.
  virtual ShellResult create_window(const WindowSpec& spec, WindowListener listener) = 0;
  virtual bool window_exists(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual void show_window(const std::string& label) = 0;
  virtual void hide_window(const std::string& label) = 0;
  virtual void focus_window(const std::string& label) = 0;
  virtual void unminimise_window(const std::string& label) = 0;
  virtual void set_window_title(const std::string& label, const std::string& title) = 0;
  // Asks the window to close: its listener sees a close request.
  virtual void close_window(const std::string& label) = 0;
  // Removes the window at once, without a close request.
  virtual void destroy_window(const std::string& label) = 0;
  virtual void eval_script(const std::string& label, const std::string& script) = 0;
  virtual std::optional<MonitorInfo> monitor_of(const std::string& label) = 0;

  // Native file dialogs. std::nullopt means cancelled (or the dialog could not be shown).
  virtual std::optional<std::filesystem::path> save_dialog(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> open_dialog(const FileDialogRequest& request) = 0;

  // Known folders; std::nullopt when the platform cannot resolve them.
  virtual std::optional<std::filesystem::path> documents_folder() = 0;
  virtual std::optional<std::filesystem::path> downloads_folder() = 0;

  // Ends the process's event loop with the given status.
  virtual void exit(int status) = 0;
};

}  // namespace voran
