/*
 * Keeps the product table in one function-local static and finds entries by scanning it. The spans
 * and pointers handed out refer to that table, so they stay valid while the program runs and
 * callers must not free them.
 */
#include "catalog.h"

#include <array>

#include "embedded_pages.h"
#include "product_version.h"

namespace voran {

std::span<const CatalogEntry> product_catalog() {
  // Built on first use: the page bytes come from the linked-in pages.
  static const std::array<CatalogEntry, 2> entries{{
      {"engine", "VORAN Engine",
       "Editor y motor de videojuegos 2D. Diseña, programa por eventos y juega.",
       "Voran_Engine.html", kProductVersion, embedded::engine_page(), 17871},
      {"mobile", "VORAN Mobile",
       "Versión móvil: trabaja en equipo y sincroniza con VORAN Workspace.", "Voran_Mobile.html",
       kProductVersion, embedded::mobile_page(), 17872},
  }};
  return entries;
}

const CatalogEntry* find_product(std::string_view id) {
  for (const auto& entry : product_catalog()) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace voran
