// Everything the running desktop launcher owns, created once by the primary instance.
//
// Start-up order: the shared setup (folders, seeding, error table, known folders, projects
// folder, recent list, token, both servers) with a shell that forwards to the GTK one once it
// exists; then the GTK side (loaded meanwhile on its own thread) opens the display, and the
// commands, the Launcher Window with its close listener and the tray icon follow. Nothing here
// is ever torn down: the program ends through the tray's quit item, which ends the process with
// the server threads in it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace voran {

class GtkModuleLoader;

class DesktopLauncher {
 public:
  // `quit` ends the application with a status (called on the main thread).
  static std::expected<std::unique_ptr<DesktopLauncher>, std::string> start(
      GtkModuleLoader& gtk, std::function<void(int)> quit);
  ~DesktopLauncher();

  // A second start of the program (with the desktop's start-up id, if it sent one): the
  // Launcher Window comes to the front.
  void second_start(const std::string& startup_id);

  struct Parts;

 private:
  explicit DesktopLauncher(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace voran
