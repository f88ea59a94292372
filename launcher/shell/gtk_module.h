// The door between voran-launcher and its GTK/WebKit side, which lives in its own module
// (voran-launcher-gtk.so) so that the program can claim its bus name, make its folders and start
// its servers while the window system's libraries are still being loaded.
//
// The module is built from the same sources as the program, by the same build; it shares the
// program's core (its references to it are bound to the program's own copy when it is loaded)
// and answers through the virtual interfaces below. Everything here runs on the main thread,
// the one that opened the display, unless it says otherwise.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace voran {

class CommandBridge;
class Shell;

// Changes whenever the interfaces below change: a module from another build is refused.
inline constexpr int kGtkModuleInterface = 2;
inline constexpr const char* kGtkModuleEntry = "voran_gtk_module_open";

// Picks the destination of a download from the proposed name and the window's start folder;
// std::nullopt refuses the download.
using DownloadChooser = std::function<std::optional<std::filesystem::path>(
    const std::string& proposed_name, const std::filesystem::path& start_folder)>;
// Activation of a tray menu item, by id (`vl_open`, `vl_quit`), on the main thread.
using TrayItemHandler = std::function<void(std::string_view item_id)>;

struct DesktopUiOptions {
  // Where the web views keep local storage, IndexedDB and their caches.
  std::filesystem::path web_data_folder;
  // The page answered at voran://app/.
  std::string_view launcher_page;
  // Ends the application with a status (called on the main thread).
  std::function<void(int status)> on_exit;
};

// The window system of one run: the GTK shell and what hangs off it.
class DesktopUi {
 public:
  virtual ~DesktopUi() = default;
  virtual Shell& shell() = 0;
  // Wired after construction: the commands need the shell first. Any thread.
  virtual void set_command_bridge(CommandBridge* bridge) = 0;
  virtual void set_download_chooser(DownloadChooser chooser) = 0;
  // Makes the application icon the default window icon and writes it into `folder` for the
  // tray; answers that folder, or nothing on failure.
  virtual std::optional<std::filesystem::path> install_app_icon(const std::filesystem::path& folder) = 0;
  // The icon in the notification area; an error text when it cannot be built.
  virtual std::optional<std::string> build_tray_icon(TrayItemHandler on_item,
                                                     const std::filesystem::path& icon_folder) = 0;
  // The desktop's start-up id of a second start, before its window is brought to the front: the
  // window manager then lets it take the focus, and the desktop's "starting" cursor ends.
  virtual void set_startup_id(const std::string& startup_id) = 0;
};

class GtkModule {
 public:
  virtual ~GtkModule() = default;
  // Makes the calling thread the main thread and opens the display; false when there is none.
  virtual bool open_display() = 0;
  // The fatal-error message box (after `open_display` succeeded); returns once it is dismissed.
  virtual void show_fatal_error(const std::string& message) = 0;
  virtual std::unique_ptr<DesktopUi> make_ui(DesktopUiOptions options) = 0;
};

}  // namespace voran

// The module's one entry point: its GtkModule (which lives as long as the process), or nullptr
// when `interface_version` is not the module's own.
extern "C" voran::GtkModule* voran_gtk_module_open(int interface_version);
