#include "page_seeding.h"

#include "catalog.h"
#include "launcher_state.h"
#include "version_rule.h"
#include "whole_file.h"

namespace voran {

namespace fs = std::filesystem;

namespace {

std::string describe(const fs::path& path, const std::error_code& ec) {
  return path.string() + ": " + ec.message();
}

// Rewrites the page when its bytes differ from the compiled-in ones (or cannot be read).
std::expected<void, std::string> repair_if_damaged(const fs::path& page, std::string_view bytes) {
  auto current = read_whole_file(page);
  if (current && *current == bytes) return {};
  if (auto written = write_whole_file(page, bytes); !written)
    return std::unexpected(describe(page, written.error()));
  return {};
}

std::expected<void, std::string> install_built_in(const fs::path& products_folder,
                                                  const CatalogEntry& product,
                                                  nlohmann::json& state) {
  const auto folder = products_folder / product.id / product.version;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(describe(folder, ec));
  const auto page = folder / product.entry_file;
  if (auto written = write_whole_file(page, product.page); !written)
    return std::unexpected(describe(page, written.error()));
  state[std::string(product.id)] = std::string(product.version);
  return {};
}

std::expected<void, std::string> seed_product(const fs::path& products_folder,
                                              const CatalogEntry& product, nlohmann::json& state) {
  const auto built_in = *parse_version(product.version);
  if (auto active = active_version_in(state, product.id)) {
    const auto page = version_page_path(products_folder, product, *active);
    std::error_code ec;
    const bool page_exists = fs::exists(page, ec) && !ec;
    const auto version = *parse_version(*active);
    if (page_exists && version >= built_in) {
      if (*active == product.version) return repair_if_damaged(page, product.page);
      return {};  // a newer installed version stays active
    }
  }
  return install_built_in(products_folder, product, state);
}

}  // namespace

std::expected<void, std::string> seed_built_in_pages(const fs::path& products_folder) {
  auto state = load_launcher_state(products_folder);
  for (const auto& product : product_catalog()) {
    if (auto seeded = seed_product(products_folder, product, state); !seeded) return seeded;
  }
  return save_launcher_state(products_folder, state);
}

}  // namespace voran
