#include "launcher_state.h"

#include "version_rule.h"
#include "whole_file.h"

namespace voran {

namespace fs = std::filesystem;

namespace {

// Members of other names are written back as they were read, and writing JSON recurses once per
// level: a hand-made file nested thousands of levels deep would overflow the stack at the next
// save. Like common JSON readers, nesting beyond this many levels is not accepted as JSON.
constexpr int kMaxStateDepth = 128;

}  // namespace

nlohmann::json load_launcher_state(const fs::path& products_folder) {
  auto text = read_whole_file(products_folder / "state.json");
  if (!text) return nlohmann::json::object();
  bool too_deep = false;
  auto watch_depth = [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using Event = nlohmann::json::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxStateDepth)
      too_deep = true;
    return true;
  };
  // The parser refuses invalid UTF-8 inside strings, and stray bytes elsewhere are not JSON.
  auto value = nlohmann::json::parse(*text, watch_depth, /*allow_exceptions=*/false);
  if (too_deep || !value.is_object()) return nlohmann::json::object();
  return value;
}

std::string serialise_launcher_state(const nlohmann::json& state) {
  // nlohmann's objects are std::map<std::string, …>: members come out in byte order.
  if (state.empty()) return "{}";
  return state.dump(2);
}

std::expected<void, std::string> save_launcher_state(const fs::path& products_folder,
                                                     const nlohmann::json& state) {
  std::error_code ec;
  fs::create_directories(products_folder, ec);
  if (ec) return std::unexpected(ec.message());
  const auto temporary = products_folder / "state.json.tmp";
  if (auto written = write_whole_file(temporary, serialise_launcher_state(state)); !written)
    return std::unexpected(written.error().message());
  fs::rename(temporary, products_folder / "state.json", ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

std::optional<std::string> active_version_in(const nlohmann::json& state, std::string_view id) {
  if (!state.is_object()) return std::nullopt;
  auto member = state.find(std::string(id));
  if (member == state.end() || !member->is_string()) return std::nullopt;
  const auto& text = member->get_ref<const std::string&>();
  if (!is_valid_version(text)) return std::nullopt;
  return text;
}

std::optional<std::string> active_version(const fs::path& products_folder, std::string_view id) {
  return active_version_in(load_launcher_state(products_folder), id);
}

fs::path version_page_path(const fs::path& products_folder, const CatalogEntry& product,
                           std::string_view version) {
  return products_folder / product.id / version / product.entry_file;
}

}  // namespace voran
