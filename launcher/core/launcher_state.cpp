#include "launcher_state.h"

#include "version_rule.h"
#include "os/atomic_file.h"
#include "os/file_read.h"

namespace voran {

namespace fs = std::filesystem;

namespace {

// Members of other names are written back as they were read, and writing JSON recurses once per
// level: a hand-made file nested thousands of levels deep would overflow the stack at the next
// save. Like common JSON readers, nesting beyond this many levels is not accepted as JSON.
constexpr int kMaxStateDepth = 128;

}  // namespace

nlohmann::json load_launcher_state(const fs::path& products_folder) {
  auto text = os::read_file(products_folder / "state.json");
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

Result<void> save_launcher_state(const fs::path& products_folder, const nlohmann::json& state) {
  std::error_code ec;
  fs::create_directories(products_folder, ec);
  if (ec) return fail(FailureCode::System, ec.message());
  return os::replace_file_atomically(products_folder / "state.json", products_folder / "state.json.tmp",
                                     serialise_launcher_state(state), os::TemporaryOpening::Truncate);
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
