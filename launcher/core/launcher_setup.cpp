/*
 * Builds everything one launcher run needs and hands it back as a single owned object. Folders and
 * built-in pages come first, then the shared error table, the session token and the window rules,
 * and last the product servers that use them all. The engine's bridge is filled in step by step
 * and must be complete before the first server starts. A failure returns early and destroys
 * whatever the run already holds.
 */
#include "launcher_setup.h"

#include <cstdlib>
#include <system_error>

#include "catalog.h"
#include "fs_paths.h"
#include "page_seeding.h"
#include "product_windows.h"
#include "os/user_data_folder.h"
#include "session_token.h"
#include "shell/shell.h"

namespace voran {

namespace fs = std::filesystem;

LauncherRuntime::LauncherRuntime() = default;
// Members go in reverse order: the servers stop before the window rules they call are gone.
LauncherRuntime::~LauncherRuntime() = default;

// The pointer stays owned by the run; an unknown id gives null.
ProductServer* LauncherRuntime::server(std::string_view id) const {
  for (const auto& server : servers) {
    if (server->config().product->id == id) return server.get();
  }
  return nullptr;
}

// Setup returns without waiting for the ports, so a caller that needs the servers started calls
// this first.
void LauncherRuntime::wait_for_servers() const {
  for (const auto& server : servers) server->wait_until_started();
}

Result<fs::path> default_data_folder() {
  auto home = os::user_data_home();
  if (!home) return fail(home.error());
  return *home / "com.voran.launcher";
}

namespace {

// An empty path counts as unknown, as joining onto it would give a relative folder.
fs::path known_or(std::optional<fs::path> folder, const fs::path& fallback) {
  return folder && !folder->empty() ? *folder : fallback;
}

std::unique_ptr<ProductServer> make_server(const CatalogEntry& product, const LauncherRuntime& run,
                                           std::shared_ptr<EngineBridge> bridge,
                                           std::optional<std::uint16_t> port) {
  ProductServerConfig config;
  // The config keeps a pointer to the catalog entry, not a copy, so the entry must outlive the
  // server.
  config.product = &product;
  config.products_folder = run.folders.products;
  config.errors = run.errors;
  config.bridge = std::move(bridge);
  // The catalog's port applies unless the options name another one.
  config.port = port.value_or(product.port);
  return std::make_unique<ProductServer>(std::move(config));
}

}  // namespace

Result<std::unique_ptr<LauncherRuntime>> run_setup(const SetupOptions& options) {
  // The shell is required: it is dereferenced without a check, and the bridge keeps its address.
  Shell& shell = *options.shell;
  auto run = std::make_unique<LauncherRuntime>();

  // 1-3: folders and seeding; each failure ends start-up.
  if (options.data_folder) {
    // A folder given in the options replaces the platform default, which is then not even looked
    // up.
    run->folders.data = *options.data_folder;
  } else {
    auto data = default_data_folder();
    if (!data) return fail(data.error());
    run->folders.data = *data;
  }
  run->folders.products = run->folders.data / "products";
  std::error_code ec;
  fs::create_directories(run->folders.products, ec);
  if (ec) return fail(FailureCode::System, display_text(run->folders.products) + ": " + ec.message());
  if (auto seeded = seed_built_in_pages(run->folders.products); !seeded)
    return fail(seeded.error());

  // 4-6: shared records and user folders.
  run->errors = std::make_shared<ProductErrorTable>();
  // Without a known user folder, downloads and documents fall back to the data folder, so the
  // project folder always has a base.
  run->downloads_folder = known_or(shell.downloads_folder(), run->folders.data);
  run->documents_folder = known_or(shell.documents_folder(), run->folders.data);
  run->projects_folder = run->documents_folder / "VORAN" / "Proyectos";
  fs::create_directories(run->projects_folder, ec);  // failure ignored: the file API copes

  // 7-8: the Engine's bridge.
  auto bridge = std::make_shared<EngineBridge>();
  bridge->shell = &shell;
  // The factory is optional; without one the bridge's file API is left as constructed.
  if (options.make_file_api)
    bridge->file_api = options.make_file_api(FileApiContext{
        shell, run->folders.data, run->projects_folder, run->downloads_folder});
  try {
    run->token = make_session_token();
  } catch (const std::exception& error) {  // no random source: no safe token, start-up ends
    return fail(FailureCode::Unavailable, error.what());
  }
  // The bridge and the run must hold the same token, so it is made once and copied.
  bridge->token = run->token;
  bridge->downloads_folder = run->downloads_folder;
  run->windows = std::make_unique<ProductWindows>(
      shell, ProductWindowsConfig{run->folders, run->errors, run->downloads_folder});
  // The opener comes from the window rules, so those have to exist before this step.
  bridge->open_game_window = run->windows->game_window_opener();

  // 9: one server per product, in catalog order, without waiting for the ports.
  for (const auto& product : product_catalog()) {
    // Only the engine's server receives the bridge; the others get null and share the mobile port
    // option.
    const bool engine = product.id == "engine";
    run->servers.push_back(make_server(product, *run, engine ? bridge : nullptr,
                                       engine ? options.engine_port : options.mobile_port));
    try {
      // The server is already owned by the run when it starts, so if this one fails, those started
      // earlier are destroyed along with the run.
      run->servers.back()->start();
    } catch (const std::system_error& error) {  // no thread for a server: start-up ends
      return fail(FailureCode::Unavailable, error.what());
    }
  }
  return run;
}

}  // namespace voran
