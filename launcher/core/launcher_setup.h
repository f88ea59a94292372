// The start-up steps that need no window, in their one fixed order. Used by the desktop launcher
// and the test host alike:
//
//   1. data folder (given, or resolved from $XDG_DATA_HOME / $HOME)   — failure is fatal
//   2. products folder = data/products, created with its parents       — failure is fatal
//   3. Built-in Page Seeding                                           — failure is fatal
//   4. Product Error Table (empty)
//   5. Documents and Downloads known folders from the shell, each falling back to the data folder
//   6. projects folder = Documents/VORAN/Proyectos, created; failure ignored
//   7. file-API state: `make_file_api` (loads the recent list; may be empty = no file API)
//   8. Session Token, once
//   9. both product servers, in catalog order, started without waiting for their ports
//
// Before the servers start, the runtime gets its window rules (`LauncherRuntime::windows`): the
// Engine server opens Game Windows through them, and commands launch products with them. The
// caller then opens its windows (desktop) or waits for the servers (test host). Commands get
// `LauncherRuntime::folders` (`dirs`) and `LauncherRuntime::errors` (`errors`).
#pragma once

#include <cstdint>
#include <expected>

#include "failure.h"
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_api_handler.h"
#include "product_error_table.h"
#include "product_server.h"

namespace voran {

class ProductWindows;
class Shell;

// The shared record handed to commands as `dirs`. Never changes after setup.
struct LauncherFolders {
  std::filesystem::path products;
  std::filesystem::path data;
};

// What the file-API factory gets (step 7).
struct FileApiContext {
  Shell& shell;
  std::filesystem::path data_folder;
  std::filesystem::path projects_folder;
  std::filesystem::path downloads_folder;
};
using FileApiFactory = std::function<std::shared_ptr<FileApiHandler>(const FileApiContext&)>;

struct SetupOptions {
  Shell* shell = nullptr;                         // required
  std::optional<std::filesystem::path> data_folder;  // empty: the platform's data folder
  FileApiFactory make_file_api;                   // empty: the Engine has no file API
  // Ports of the two servers; the catalog's by default. 0 = any free port (tests only).
  std::optional<std::uint16_t> engine_port;
  std::optional<std::uint16_t> mobile_port;
};

struct LauncherRuntime {
  LauncherRuntime();
  ~LauncherRuntime();

  LauncherFolders folders;
  std::filesystem::path documents_folder;
  std::filesystem::path downloads_folder;
  std::filesystem::path projects_folder;
  std::shared_ptr<ProductErrorTable> errors;
  std::string token;
  // Product and Game Windows of this run (made before the servers, which open Game Windows).
  std::unique_ptr<ProductWindows> windows;
  // In catalog order (engine, mobile). They run until the runtime is destroyed.
  std::vector<std::unique_ptr<ProductServer>> servers;

  // The server of a product, or nullptr.
  ProductServer* server(std::string_view id) const;
  // Blocks until every server has bound its port or failed.
  void wait_for_servers() const;
};

// Runs the steps above. The error is the description that follows
// "error al iniciar VORAN Launcher".
Result<std::unique_ptr<LauncherRuntime>> run_setup(const SetupOptions& options);

// The platform's per-user data folder: $XDG_DATA_HOME (or ~/.local/share) + com.voran.launcher.
Result<std::filesystem::path> default_data_folder();

}  // namespace voran
