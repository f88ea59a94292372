// The Product Catalog: the two products compiled into the launcher, in their fixed order.
//
// The order is the order of `list_products`, of server start and of the open-window checks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace voran {

struct CatalogEntry {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
  std::string_view entry_file;
  std::string_view version;
  std::string_view page;  // the compiled-in page bytes (complete HTML, UTF-8)
  std::uint16_t port;
};

// Both entries: `engine`, then `mobile`.
std::span<const CatalogEntry> product_catalog();

// Exact, case-sensitive lookup; nullptr for any other text.
const CatalogEntry* find_product(std::string_view id);

}  // namespace voran
