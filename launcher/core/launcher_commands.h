// The launcher page's five commands, behind the Command Bridge.
//
// `list_products` and `app_info` never fail; `launch_product`, `install_product` and
// `notify_product` are the window and update commands. Every failure is one Spanish sentence.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install_product.h"
#include "launcher_setup.h"
#include "product_error_table.h"
#include "product_version.h"
#include "product_windows.h"
#include "shell/shell.h"

namespace voran {

inline constexpr std::string_view kLauncherVersion = kProductVersion;

struct LauncherCommandsConfig {
  LauncherFolders folders;                   // `dirs`
  std::shared_ptr<ProductErrorTable> errors;  // `errors`
  std::string pubkey;                        // the trusted Ed25519 key (PEM)
};

class LauncherCommands {
 public:
  LauncherCommands(Shell& shell, ProductWindows& windows, LauncherCommandsConfig config);

  nlohmann::ordered_json list_products();
  nlohmann::ordered_json app_info();
  Result<void> launch_product(std::string_view id);
  Result<std::string> install_product(const InstallRequest& request);
  bool notify_product(std::string_view id, std::string_view version);

 private:
  Shell& shell_;
  ProductWindows& windows_;
  LauncherCommandsConfig config_;
};

}  // namespace voran
