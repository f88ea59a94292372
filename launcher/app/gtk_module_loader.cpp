/*
 * Finds, binds and opens the window module in two stages. A thread started by the constructor runs
 * load(), which leaves either a module pointer or an error sentence in result_. ready() joins that
 * thread before it reads result_, then opens the display on the calling thread.
 */
#include "gtk_module_loader.h"

#include <dlfcn.h>

#include <system_error>

namespace voran {
namespace {

std::expected<GtkModule*, std::string> load() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("no se pudo localizar el programa (" + error.message() + ")");
  auto path = gtk_module_path(program);
  if (!path) return std::unexpected(path.error());
  // Every symbol bound now: a module that does not fit this program fails here, not mid-run.
  void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Reading dlerror() clears its message, so it is called once and kept; the module's path
    // stands in when there is none.
    const char* why = dlerror();
    return std::unexpected("no se pudo cargar el módulo de ventanas (" +
                           std::string(why ? why : path->string()) + ")");
  }
  // A missing entry symbol and an entry that returns null for this interface number end in the
  // same error.
  auto* open = reinterpret_cast<GtkModule* (*)(int)>(dlsym(handle, kGtkModuleEntry));
  GtkModule* module = open ? open(kGtkModuleInterface) : nullptr;
  if (!module) {
    return std::unexpected("el módulo de ventanas " + path->string() + " no corresponde a este programa");
  }
  return module;
}

}  // namespace

GtkModuleLoader::GtkModuleLoader() : thread_([this] { result_ = load(); }) {}

GtkModuleLoader::~GtkModuleLoader() {
  // The process may end while the libraries are still being bound (a second start ends at once).
  if (thread_.joinable()) thread_.detach();
}

std::expected<GtkModule*, std::string> GtkModuleLoader::ready() {
  if (thread_.joinable()) thread_.join();
  // A failed display replaces result_ with its error, so a later call, such as the one in
  // report_fatal, returns that sentence without trying again.
  if (result_ && !display_tried_) {
    display_tried_ = true;
    if (!(*result_)->open_display()) result_ = std::unexpected("no se pudo abrir la pantalla");
  }
  return result_;
}

std::expected<std::filesystem::path, std::string> gtk_module_path(const std::filesystem::path& program) {
  auto folder = program.parent_path();
  const std::filesystem::path candidates[] = {
      folder / VORAN_GTK_MODULE_FILE,
      folder.parent_path() / VORAN_GTK_MODULE_DIR / VORAN_GTK_MODULE_FILE,
  };
  for (const auto& candidate : candidates) {
    // With an error code given, a candidate that cannot be examined counts as absent and the
    // search goes on instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::unexpected("falta el módulo de ventanas " VORAN_GTK_MODULE_FILE " (ni junto al programa ni en " +
                         candidates[1].parent_path().lexically_normal().string() + ")");
}

}  // namespace voran
