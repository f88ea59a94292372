#include "page_seeding.h"

#include "catalog.h"
#include "fs_paths.h"
#include "launcher_state.h"
#include "version_rule.h"
#include "os/file_read.h"
#include "os/file_write.h"

namespace voran {

namespace fs = std::filesystem;

namespace {

Failure describe(const fs::path& path, const std::error_code& ec) {
  return Failure(FailureCode::System, display_text(path) + ": " + ec.message());
}

Failure describe(const fs::path& path, const Failure& failure) { return failure.with_prefix(display_text(path) + ": "); }

// Rewrites the page when its bytes differ from the compiled-in ones (or cannot be read).
Result<void> repair_if_damaged(const fs::path& page, std::string_view bytes) {
  // A page much larger than the compiled-in one is damaged anyway: no need to read all of it.
  auto current = os::read_file(page, bytes.size());
  if (current && *current == bytes) return {};
  if (auto written = os::write_file(page, bytes); !written) return fail(describe(page, written.error()));
  return {};
}

Result<void> install_built_in(const fs::path& products_folder, const CatalogEntry& product,
                              nlohmann::json& state) {
  const auto folder = products_folder / product.id / product.version;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(describe(folder, ec));
  const auto page = folder / product.entry_file;
  if (auto written = os::write_file(page, product.page); !written) return fail(describe(page, written.error()));
  state[std::string(product.id)] = std::string(product.version);
  return {};
}

Result<void> seed_product(const fs::path& products_folder, const CatalogEntry& product, nlohmann::json& state) {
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

Result<void> seed_built_in_pages(const fs::path& products_folder) {
  auto state = load_launcher_state(products_folder);
  for (const auto& product : product_catalog()) {
    if (auto seeded = seed_product(products_folder, product, state); !seeded) return seeded;
  }
  // Most starts change nothing: the state file already says exactly this, and rewriting (and
  // flushing) it would only slow the start down.
  auto current = os::read_file(products_folder / "state.json", 1 << 20);
  if (current && *current == serialise_launcher_state(state)) return {};
  return save_launcher_state(products_folder, state);
}

}  // namespace voran
