/*
 * Compares and takes apart path texts by their characters. Splitting on both separators is the
 * common base: keys, equality and the ".." test are built from the components, while the name,
 * stem and extension helpers cut at the last separator or dot. The views returned here point into
 * the caller's text, which must outlive them.
 */
#include "fs_paths.h"

#include "fs_text.h"
#include "os/path_text.h"

namespace voran {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The loop runs one step past the last character to close the final component; "a//b\" gives
    // "a" and "b".
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string path_key(std::string_view path) {
  std::string key;
  // The root mark is added apart from the joins, so "\a//b/" becomes "/a/b" and a bare "/" keeps a
  // key different from that of an empty path.
  if (!path.empty() && is_separator(path.front())) key.push_back('/');
  bool first = true;
  for (auto part : path_components(path)) {
    if (!first) key.push_back('/');
    key.append(part);
    first = false;
  }
  return key;
}

bool same_path(std::string_view a, std::string_view b) { return path_key(a) == path_key(b); }

bool has_parent_component(std::string_view path) {
  for (auto part : path_components(path)) {
    if (part == "..") return true;
  }
  return false;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool has_project_extension(std::string_view path) {
  const auto name = file_name_part(path);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return ascii_lower(name.substr(dot + 1)) == kProjectExtension;
}

std::string_view file_name_part(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view stem_part(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

std::string_view extension_part(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : file_name.substr(dot + 1);
}

std::string display_text(const std::filesystem::path& path) { return utf8_lossy(os::path_bytes(path)); }

}  // namespace voran
