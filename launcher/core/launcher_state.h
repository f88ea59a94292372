// The Launcher State: `state.json` in the products folder, product id → active version.
//
// There is no in-memory copy: whoever needs the active version reads the file again, so an
// update made by one thread is seen by the others at once. Members with other names or values
// of other types are kept as they are. Saves go through `state.json.tmp` and a rename, so a
// reader sees either the old or the new file.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "catalog.h"
#include "failure.h"

namespace voran {

// Missing file, read error, invalid UTF-8, bad JSON or a non-object all give an empty object.
nlohmann::json load_launcher_state(const std::filesystem::path& products_folder);

// The written form: two-space indentation, members in byte order, no trailing newline, `{}`
// when empty.
std::string serialise_launcher_state(const nlohmann::json& state);

// Creates the products folder, writes `state.json.tmp` (created or truncated), flushes it and
// renames it over `state.json`. The failure's message is the file system's description.
Result<void> save_launcher_state(const std::filesystem::path& products_folder, const nlohmann::json& state);

// The member named `id` when it is a string that follows the Version Rule.
std::optional<std::string> active_version_in(const nlohmann::json& state, std::string_view id);

// Loads the state afresh and applies the rule above.
std::optional<std::string> active_version(const std::filesystem::path& products_folder,
                                          std::string_view id);

// {products}/{id}/{version}/{entry file}
std::filesystem::path version_page_path(const std::filesystem::path& products_folder,
                                        const CatalogEntry& product, std::string_view version);

}  // namespace voran
