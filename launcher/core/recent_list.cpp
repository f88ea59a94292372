#include "recent_list.h"

#include "fs_text.h"
#include "os/file_read.h"

namespace voran {
namespace {

std::string trim_spaces(std::string_view line) {
  std::u32string text = decode_utf8_lossy(line);
  size_t begin = 0, end = text.size();
  while (begin < end && is_unicode_space(text[begin])) ++begin;
  while (end > begin && is_unicode_space(text[end - 1])) --end;
  return encode_utf8(std::u32string_view(text).substr(begin, end - begin));
}

}  // namespace

std::vector<std::string> parse_recent_list(std::string_view text) {
  std::vector<std::string> entries;
  if (!is_valid_utf8(text)) return entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string entry = trim_spaces(line);
    if (!entry.empty()) entries.push_back(std::move(entry));
    start = end + 1;
  }
  return entries;
}

std::string format_recent_list(const std::vector<std::string>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    // A path with a line break would come back as two other paths at the next start, and the
    // one that ends in ".vrn" would be granted: such a path is kept in memory only.
    if (entry.find_first_of("\r\n") != std::string::npos) continue;
    text += entry;
    text.push_back('\n');
  }
  return text;
}

std::vector<std::string> load_recent_list(const std::filesystem::path& file) {
  auto text = os::read_file(file);
  if (!text) return {};
  return parse_recent_list(*text);
}

}  // namespace voran
