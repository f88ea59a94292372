/*
 * Opens product and game windows through the shell and reacts when they close. launch gives each
 * product window a listener, which leads close and destroy events back here, with the engine's
 * close requests passed on to the handshake. No list of open windows is kept: every decision asks
 * the shell by label, where a product's label is its catalog id. The listeners and the game window
 * opener capture this object, so it must outlive them.
 */
#include "product_windows.h"

#include "catalog.h"
#include "game_window_sizing.h"
#include "launcher_state.h"
#include "navigation_guard.h"
#include "window_specs.h"

namespace voran {

// The handshake reads close_grace from config_, which works because config_ is declared, and so
// initialised, first.
ProductWindows::ProductWindows(Shell& shell, ProductWindowsConfig config)
    : shell_(shell), config_(std::move(config)), handshake_(shell, config_.close_grace) {}

std::filesystem::path ProductWindows::downloads_folder() {
  // A desktop without configured user folders has no Downloads folder; rather than refusing to
  // open the product, its downloads start where setup decided (the data folder).
  return shell_.downloads_folder().value_or(config_.downloads_folder);
}

Result<void> ProductWindows::launch(std::string_view id) {
  const CatalogEntry* product = find_product(id);
  if (!product) return fail(FailureCode::NotFound, "Producto desconocido");
  std::string label(product->id);
  // Checked before the installed version and the error table, so a product that is already open
  // comes to the front whatever those now say.
  if (shell_.window_exists(label)) {
    bring_to_front(shell_, label);
    return {};
  }
  if (!active_version(config_.folders.products, label)) {
    return fail(FailureCode::NotFound, "Este producto no está instalado");
  }
  if (config_.errors) {
    if (auto message = config_.errors->find(label)) return fail(FailureCode::Unavailable, *message);
  }
  auto spec = product_window_spec(*product, downloads_folder());
  bool engine = label == "engine";
  // Called ahead of create_window, so the handshake is told of the launch before the new window
  // can send it a close request.
  if (engine) handshake_.engine_launched();
  WindowListener listener = [this, engine](const std::string& window, WindowEvent event) {
    return engine ? on_engine_event(window, event) : on_product_event(window, event);
  };
  auto created = shell_.create_window(spec, std::move(listener));
  if (!created) {
    // Launches run on worker threads: a second press of the open button can find no window
    // and still lose the race to create it. The product is open all the same, so this call
    // ends like any launch of an open product.
    if (shell_.window_exists(label)) {
      bring_to_front(shell_, label);
      return {};
    }
    return created;
  }
  // Hidden only once the product window exists: a failed launch leaves the launcher on screen to
  // show the message.
  if (shell_.window_exists(kLauncherWindowLabel)) shell_.hide_window(kLauncherWindowLabel);
  return {};
}

// A close request is answered by the handshake and ends nothing here. Past that point the engine
// window is going, so its game windows are destroyed with it.
CloseDecision ProductWindows::on_engine_event(const std::string& label, WindowEvent event) {
  if (event == WindowEvent::CloseRequested) return handshake_.close_requested();
  for (const auto& window : shell_.window_labels()) {
    if (is_game_window(window)) shell_.destroy_window(window);
  }
  product_window_closed(label);
  return CloseDecision::Proceed;
}

CloseDecision ProductWindows::on_product_event(const std::string& label, WindowEvent event) {
  if (event == WindowEvent::Destroyed) product_window_closed(label);
  return CloseDecision::Proceed;
}

void ProductWindows::product_window_closed(std::string_view id) {
  for (const auto& product : product_catalog()) {
    // The closing product is skipped by id, so the result is the same whether or not the shell
    // still lists its window.
    if (product.id != id && shell_.window_exists(std::string(product.id))) return;
  }
  if (!shell_.window_exists(kLauncherWindowLabel)) return;
  bring_to_front(shell_, kLauncherWindowLabel);
  shell_.eval_script(kLauncherWindowLabel, kUpdateSweepHook);
}

Result<void> ProductWindows::open_game_window(const GameWindowRequest& request) {
  for (const auto& window : shell_.window_labels()) {
    if (is_game_window(window)) shell_.close_window(window);
  }
  auto url = game_window_url(request.port, request.id);
  // The earlier game windows have already been asked to close here, so a refused URL does not keep
  // them.
  if (!navigation_allowed(url, request.port)) return fail(FailureCode::Invalid, "URL inválida");

  ScreenSize screen;
  // Without an engine window or a known monitor, screen keeps its default value and the size is
  // worked out from that.
  if (shell_.window_exists("engine")) {
    if (auto monitor = shell_.monitor_of("engine")) {
      screen = logical_screen(monitor->pixel_width, monitor->pixel_height, monitor->scale);
    }
  }
  auto size = game_window_size(request.width, request.height, screen);

  WindowSpec spec;
  spec.label = game_window_label(request.id);
  spec.url = url;
  spec.title = request.title;
  spec.width = size.width;
  spec.height = size.height;
  spec.min_width = 480;
  spec.min_height = 270;
  spec.centred = true;
  spec.maximised = size.maximised;
  spec.guard_port = request.port;
  spec.downloads_folder = config_.downloads_folder;
  // No listener is passed, so closing a game window never brings the launcher back.
  return shell_.create_window(spec, nullptr);
}

GameWindowOpener ProductWindows::game_window_opener() {
  return [this](const GameWindowRequest& request) { return open_game_window(request); };
}

}  // namespace voran
