// State shared by the desktop shell's source files (not part of the shell's interface).
#pragma once

#include <atomic>
#include <mutex>

#include "gtk_shell.h"
#include "window_registry.h"

namespace voran::gtk {

struct GtkShell::Impl {
  GtkShellOptions options;
  WindowRegistry windows;
  WebKitWebContext* context = nullptr;  // created with the first window, on the main thread
  std::atomic<CommandBridge*> bridge{nullptr};
  std::mutex chooser_mutex;
  DownloadChooser chooser;

  WebKitWebContext* web_context();
  WebKitWebView* new_web_view();
};

// Installed on the web context: voran://app/ and its Command Bridge.
void register_launcher_scheme(WebKitWebContext* context, GtkShell::Impl& impl);
// Installed on every web view: navigation guard and new-window requests.
void guard_navigation(WebKitWebView* view, GtkShell::Impl& impl);
// Installed on the web context: the download prompt.
void prompt_downloads(WebKitWebContext* context, GtkShell::Impl& impl);

enum class DialogKind { Save, Open };
std::optional<std::filesystem::path> run_file_dialog(const FileDialogRequest& request,
                                                     DialogKind kind);

}  // namespace voran::gtk
