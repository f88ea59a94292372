// Loads the GTK/WebKit module (voran-launcher-gtk.so) on a thread of its own, so that binding
// its 170-odd libraries runs while the main thread claims the bus name and starts the servers.
//
// The module is looked for only beside the program's real file (/proc/self/exe, the build tree)
// and in ../lib/voran-launcher/ from there (the installed layout, /usr/lib/voran-launcher/):
// never through the environment or the current folder, which others could point at their own
// code.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <thread>

#include "shell/gtk_module.h"

namespace voran {

class GtkModuleLoader {
 public:
  // Starts loading at once.
  GtkModuleLoader();
  ~GtkModuleLoader();
  GtkModuleLoader(const GtkModuleLoader&) = delete;
  GtkModuleLoader& operator=(const GtkModuleLoader&) = delete;

  // Waits for the load and opens the display (once; on the calling thread, which becomes the
  // main thread): the module, or the sentence that says why there is none.
  std::expected<GtkModule*, std::string> ready();

 private:
  std::thread thread_;
  std::expected<GtkModule*, std::string> result_;
  bool display_tried_ = false;
};

// The module of the program at `program` (a real path), or the sentence that says it is missing.
std::expected<std::filesystem::path, std::string> gtk_module_path(const std::filesystem::path& program);

}  // namespace voran
