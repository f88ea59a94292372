#include "desktop_launcher.h"

#include <glib.h>

#include "command_bridge.h"
#include "download_prompt.h"
#include "embedded_pages.h"
#include "file_api.h"
#include "gtk_module_loader.h"
#include "launcher_commands.h"
#include "launcher_setup.h"
#include "product_windows.h"
#include "public_key.h"
#include "shell/forwarding_shell.h"
#include "shell/gtk_module.h"
#include "window_specs.h"

namespace voran {

// Declared in the order they are made; torn down in reverse, so the servers stop before the
// shells they call go away.
struct DesktopLauncher::Parts {
  std::unique_ptr<ForwardingShell> shell;
  std::unique_ptr<DesktopUi> ui;
  std::unique_ptr<LauncherRuntime> runtime;
  std::unique_ptr<DownloadPrompt> downloads;
  std::unique_ptr<LauncherCommands> commands;
  std::unique_ptr<CommandBridge> bridge;
  std::optional<std::filesystem::path> icon_folder;
};

namespace {

std::optional<std::filesystem::path> special_dir(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  if (!dir || !*dir) return std::nullopt;
  return std::filesystem::path(dir);
}

// The Launcher Window is never closed by its close button, only hidden.
CloseDecision on_launcher_window_event(Shell& shell, const std::string& label, WindowEvent event) {
  if (event != WindowEvent::CloseRequested) return CloseDecision::Proceed;
  shell.hide_window(label);
  return CloseDecision::Cancel;
}

// The part of the start that needs the display: the GTK side, the commands, the Launcher
// Window and the tray.
std::optional<std::string> open_windows(DesktopLauncher::Parts& parts, GtkModule& gtk,
                                        const std::filesystem::path& data_folder,
                                        std::function<void(int)> quit) {
  parts.ui = gtk.make_ui({data_folder / "webview", embedded::launcher_page(), std::move(quit)});
  parts.shell->attach(parts.ui->shell());
  Shell& shell = *parts.shell;
  const auto& rt = *parts.runtime;
  // Before the first window, so every window carries it.
  parts.icon_folder = parts.ui->install_app_icon(data_folder / "icons");

  parts.downloads = std::make_unique<DownloadPrompt>(shell);
  parts.ui->set_download_chooser(
      [prompt = parts.downloads.get()](const std::string& name, const std::filesystem::path& start) {
        return prompt->choose(name, start);
      });
  parts.commands = std::make_unique<LauncherCommands>(
      shell, *rt.windows,
      LauncherCommandsConfig{rt.folders, rt.errors, std::string(compiled_public_key())});
  parts.bridge = std::make_unique<CommandBridge>(*parts.commands);
  parts.ui->set_command_bridge(parts.bridge.get());

  auto created = shell.create_window(
      launcher_window_spec(), [&shell](const std::string& label, WindowEvent event) {
        return on_launcher_window_event(shell, label, event);
      });
  if (!created) return created.error().message();

  return parts.ui->build_tray_icon(
      [&shell](std::string_view item) {
        if (item == "vl_open") bring_to_front(shell, kLauncherWindowLabel);
        if (item == "vl_quit") shell.exit(0);
      },
      parts.icon_folder.value_or(std::filesystem::path{}));
}

}  // namespace

DesktopLauncher::DesktopLauncher(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
DesktopLauncher::~DesktopLauncher() = default;

std::expected<std::unique_ptr<DesktopLauncher>, std::string> DesktopLauncher::start(
    GtkModuleLoader& gtk, std::function<void(int)> quit) {
  auto data_folder = default_data_folder();
  if (!data_folder) return std::unexpected(data_folder.error().message());

  auto parts = std::make_unique<Parts>();
  parts->shell = std::make_unique<ForwardingShell>(KnownFolders{
      special_dir(G_USER_DIRECTORY_DOCUMENTS), special_dir(G_USER_DIRECTORY_DOWNLOAD)});
  // If the GTK side never comes, requests waiting for a window get the answers of none.
  struct AbandonUnlessAttached {
    ForwardingShell& shell;
    bool attached = false;
    ~AbandonUnlessAttached() {
      if (!attached) shell.abandon();
    }
  } abandon_guard{*parts->shell};

  // The servers start first, while the GTK side is still being loaded: the pages can be served
  // before the display is open and the first web view is made.
  SetupOptions options;
  options.shell = parts->shell.get();
  options.data_folder = *data_folder;
  options.make_file_api = make_project_file_api;
  auto runtime = run_setup(options);
  if (!runtime) return std::unexpected(runtime.error().message());
  parts->runtime = std::move(*runtime);

  auto module = gtk.ready();
  if (!module) return std::unexpected(module.error());
  abandon_guard.attached = true;
  if (auto error = open_windows(*parts, **module, *data_folder, std::move(quit))) {
    return std::unexpected(*error);
  }
  return std::unique_ptr<DesktopLauncher>(new DesktopLauncher(std::move(parts)));
}

void DesktopLauncher::second_start(const std::string& startup_id) {
  if (!startup_id.empty()) parts_->ui->set_startup_id(startup_id);
  if (parts_->shell->window_exists(kLauncherWindowLabel)) {
    bring_to_front(*parts_->shell, kLauncherWindowLabel);
  }
}

}  // namespace voran
