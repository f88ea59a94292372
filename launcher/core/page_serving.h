// Page and asset serving: the active version's folder of a product, read from disk on every
// request (an update takes effect at the next load; nothing is cached).
//
// Only one flat folder per version is offered; any name that could leave it is refused with 404
// before the disk is touched.
#pragma once

#include <filesystem>
#include <string_view>

#include <httplib.h>

#include "catalog.h"

namespace voran {

// Name rules: 1..120 bytes; not starting with "."; no "..", "/", "\", ":", "%" or NUL; only
// ASCII letters, digits, ".", "-" and "_".
bool is_servable_name(std::string_view name);

// By the text after the last "." (the whole name when there is none), ASCII letters lowered.
std::string_view content_type_for(std::string_view name);

// Answers the request (method, cut path) for `product` from `products_folder`:
// 405 for methods other than GET/HEAD, 404 for a refused name, no active version or an
// unreadable file, otherwise 200 with the file's bytes.
void serve_page_or_asset(std::string_view method, std::string_view path,
                         const CatalogEntry& product,
                         const std::filesystem::path& products_folder,
                         httplib::Response& response);

}  // namespace voran
