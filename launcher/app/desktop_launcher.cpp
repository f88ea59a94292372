#include "desktop_launcher.h"

#include "command_bridge.h"
#include "download_prompt.h"
#include "embedded_pages.h"
#include "file_api.h"
#include "launcher_commands.h"
#include "launcher_setup.h"
#include "product_windows.h"
#include "public_key.h"
#include "shell/gtk/app_icon.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/tray_icon.h"
#include "window_specs.h"

namespace voran {

struct DesktopLauncher::Parts {
  std::unique_ptr<gtk::GtkShell> shell;
  std::unique_ptr<LauncherRuntime> runtime;
  std::unique_ptr<DownloadPrompt> downloads;
  std::unique_ptr<LauncherCommands> commands;
  std::unique_ptr<CommandBridge> bridge;
  std::optional<std::filesystem::path> icon_folder;
};

namespace {

// The Launcher Window is never closed by its close button, only hidden.
CloseDecision on_launcher_window_event(Shell& shell, const std::string& label, WindowEvent event) {
  if (event != WindowEvent::CloseRequested) return CloseDecision::Proceed;
  shell.hide_window(label);
  return CloseDecision::Cancel;
}

}  // namespace

DesktopLauncher::DesktopLauncher(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
DesktopLauncher::~DesktopLauncher() = default;

std::expected<std::unique_ptr<DesktopLauncher>, std::string> DesktopLauncher::start(
    std::function<void(int)> quit) {
  auto data_folder = default_data_folder();
  if (!data_folder) return std::unexpected(data_folder.error().message());

  auto parts = std::make_unique<Parts>();
  parts->shell = std::make_unique<gtk::GtkShell>(gtk::GtkShellOptions{
      *data_folder / "webview", embedded::launcher_page(), std::move(quit)});
  Shell& shell = *parts->shell;

  // The servers start first: the pages can be served while the icon is drawn and the first web
  // view is made.
  SetupOptions options;
  options.shell = &shell;
  options.data_folder = *data_folder;
  options.make_file_api = make_project_file_api;
  auto runtime = run_setup(options);
  if (!runtime) return std::unexpected(runtime.error().message());
  parts->runtime = std::move(*runtime);
  // Before the first window, so every window carries it.
  parts->icon_folder = gtk::install_app_icon(*data_folder / "icons");
  const auto& rt = *parts->runtime;

  parts->downloads = std::make_unique<DownloadPrompt>(shell);
  parts->shell->set_download_chooser(
      [prompt = parts->downloads.get()](const std::string& name, const std::filesystem::path& start) {
        return prompt->choose(name, start);
      });
  parts->commands = std::make_unique<LauncherCommands>(
      shell, *rt.windows,
      LauncherCommandsConfig{rt.folders, rt.errors, std::string(compiled_public_key())});
  parts->bridge = std::make_unique<CommandBridge>(*parts->commands);
  parts->shell->set_command_bridge(parts->bridge.get());

  auto created = shell.create_window(
      launcher_window_spec(), [&shell](const std::string& label, WindowEvent event) {
        return on_launcher_window_event(shell, label, event);
      });
  if (!created) return std::unexpected(created.error().message());

  auto tray = gtk::build_tray_icon(
      [&shell](std::string_view item) {
        if (item == "vl_open") bring_to_front(shell, kLauncherWindowLabel);
        if (item == "vl_quit") shell.exit(0);
      },
      parts->icon_folder.value_or(std::filesystem::path{}));
  if (tray) return std::unexpected(*tray);

  return std::unique_ptr<DesktopLauncher>(new DesktopLauncher(std::move(parts)));
}

void DesktopLauncher::second_start() {
  if (parts_->shell->window_exists(kLauncherWindowLabel)) {
    bring_to_front(*parts_->shell, kLauncherWindowLabel);
  }
}

}  // namespace voran
