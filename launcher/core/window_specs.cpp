/*
 * Builds window descriptions as plain values and passes the steps that raise a window to the
 * shell.
 */
#include "window_specs.h"

#include "loopback_origin.h"

namespace voran {

WindowSpec launcher_window_spec() {
  WindowSpec spec;
  spec.label = kLauncherWindowLabel;
  spec.url = kLauncherPageUrl;
  spec.title = "VORAN Launcher";
  spec.width = 1040;
  spec.height = 660;
  spec.min_width = 860;
  spec.min_height = 540;
  spec.centred = true;
  // The launcher page has its own scheme and no loopback port to guard.
  spec.guard_port = 0;
  return spec;
}

WindowSpec product_window_spec(const CatalogEntry& product,
                               const std::filesystem::path& downloads_folder) {
  WindowSpec spec;
  spec.label = std::string(product.id);
  spec.url = loopback_origin(product.port) + "/";
  spec.title = std::string(product.name) + " · VORAN";
  spec.width = 1400;
  spec.height = 860;
  spec.min_width = 900;
  spec.min_height = 560;
  spec.centred = true;
  spec.maximised = true;
  spec.guard_port = product.port;
  spec.downloads_folder = downloads_folder;
  return spec;
}

void bring_to_front(Shell& shell, const std::string& label) {
  // Focus comes last, so that it is asked for a window already restored and shown.
  shell.unminimise_window(label);
  shell.show_window(label);
  shell.focus_window(label);
}

bool is_game_window(const std::string& label) { return label.starts_with(kGameLabelPrefix); }

}  // namespace voran
