/*
 * Answers a page or asset request by mapping its path to one file name in the product's active
 * version folder. The method is checked first, then the name, then the active version, and only
 * then is the file read. Each failed step writes its refusal and returns, so one answer is written
 * per request.
 */
#include "page_serving.h"

#include <array>
#include <string>
#include <utility>

#include "launcher_state.h"
#include "response_writer.h"
#include "os/file_read.h"

namespace voran {

namespace {

// Explicit ranges keep the answer independent of the locale, and bytes of non-ASCII characters
// fail them all.
bool is_allowed_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  for (auto& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lowered;
}

}  // namespace

bool is_servable_name(std::string_view name) {
  if (name.empty() || name.size() > 120) return false;
  if (name.front() == '.') return false;
  // This also refuses harmless names such as "a..b".
  if (name.find("..") != std::string_view::npos) return false;
  // "/", "\", ":", "%" and NUL are all outside the allowed characters.
  for (char c : name) {
    if (!is_allowed_char(c)) return false;
  }
  return true;
}

std::string_view content_type_for(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> table{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"woff2", "font/woff2"},
  }};
  auto dot = name.rfind('.');
  // "Logo.PNG" gives the key "png"; a name ending in a dot gives an empty key, which matches
  // nothing and falls to the generic type.
  const auto key = lower_ascii(dot == std::string_view::npos ? name : name.substr(dot + 1));
  for (const auto& [extension, type] : table) {
    if (extension == key) return type;
  }
  return "application/octet-stream";
}

void serve_page_or_asset(std::string_view method, std::string_view path,
                         const CatalogEntry& product,
                         const std::filesystem::path& products_folder,
                         httplib::Response& response) {
  if (method != "GET" && method != "HEAD") return write_refusal(response, 405);
  std::string_view name;
  if (path == "/" || path == "/index.html") {
    // The entry file's name comes from the catalog, not from the request, so it skips the name
    // check.
    name = product.entry_file;
  } else {
    if (path.empty() || path.front() != '/') return write_refusal(response, 404);
    // Only the first slash is cut: "/a/b.js" leaves "a/b.js", refused for its inner slash.
    name = path.substr(1);
    if (!is_servable_name(name)) return write_refusal(response, 404);
  }
  auto version = active_version(products_folder, product.id);
  if (!version) return write_refusal(response, 404);
  // `name` still views the request path or the catalog entry, so both must outlive this call.
  auto bytes = os::read_file(products_folder / product.id / *version / name);
  // A missing file and an unreadable one get the same 404.
  if (!bytes) return write_refusal(response, 404);
  write_response(response, 200, std::move(*bytes), content_type_for(name));
}

}  // namespace voran
