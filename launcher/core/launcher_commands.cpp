/*
 * Answers the launcher page's commands by combining the catalog, the installed versions, the error
 * table and the shell's windows. Listing and info build JSON from the current state, while
 * launching and installing are passed on to the code that owns those rules. A product's id doubles
 * as its window label, which is how running products are recognised. The shell and window rules
 * are held by reference and must outlive this object.
 */
#include "launcher_commands.h"

#include "catalog.h"
#include "fs_paths.h"
#include "launcher_state.h"
#include "version_rule.h"

namespace voran {

LauncherCommands::LauncherCommands(Shell& shell, ProductWindows& windows,
                                   LauncherCommandsConfig config)
    : shell_(shell), windows_(windows), config_(std::move(config)) {}

nlohmann::ordered_json LauncherCommands::list_products() {
  // One look at the error table for the whole listing: every product is seen in the same state.
  auto errors = config_.errors ? config_.errors->snapshot() : std::map<std::string, std::string>{};
  auto listing = nlohmann::ordered_json::array();
  for (const auto& product : product_catalog()) {
    std::string id(product.id);
    auto version = active_version(config_.folders.products, id);
    auto error = errors.find(id);
    nlohmann::ordered_json entry;
    entry["id"] = id;
    entry["name"] = std::string(product.name);
    entry["desc"] = std::string(product.desc);
    // A product without an active version is still listed, with null in place of the version.
    entry["version"] = version ? nlohmann::ordered_json(*version) : nlohmann::ordered_json(nullptr);
    entry["running"] = shell_.window_exists(id);
    entry["error"] = error != errors.end() ? nlohmann::ordered_json(error->second)
                                           : nlohmann::ordered_json(nullptr);
    listing.push_back(std::move(entry));
  }
  return listing;
}

nlohmann::ordered_json LauncherCommands::app_info() {
  nlohmann::ordered_json info;
  info["version"] = std::string(kLauncherVersion);
  // Valid UTF-8 whatever the folder's name (the JSON writer refuses anything else).
  info["data_dir"] = display_text(config_.folders.data.lexically_normal());
  // Edits the string inside the JSON value directly. Normalising keeps a trailing separator, so
  // "/a/b/" is cut to "/a/b", while a lone "/" survives.
  auto& dir = info["data_dir"].get_ref<std::string&>();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  info["pubkey"] = config_.pubkey;
  return info;
}

Result<void> LauncherCommands::launch_product(std::string_view id) {
  return windows_.launch(id);
}

Result<std::string> LauncherCommands::install_product(const InstallRequest& request) {
  // The qualifier is needed: the member's own name hides the free function.
  return voran::install_product(shell_, config_.folders.products, request);
}

bool LauncherCommands::notify_product(std::string_view id, std::string_view version) {
  const CatalogEntry* product = find_product(id);
  // Both values end up in a script call, so only a catalog id and a valid version get past this
  // point.
  if (!product || !is_valid_version(version)) return false;
  std::string label(product->id);
  // The script does nothing on a page without vUpd and swallows its errors, so true means the
  // script was handed over, not that a notice appeared.
  if (!shell_.window_exists(label)) return false;
  // The version holds only digits and dots, so it cannot leave the quotes.
  shell_.eval_script(label, "try{window.vUpd&&window.vUpd.notice({ver:'" + std::string(version) +
                                "'})}catch(e){}");
  return true;
}

}  // namespace voran
