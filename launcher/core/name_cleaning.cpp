/*
 * Decodes the last path part into code points, cleans and shortens it in that form, and encodes
 * the result as UTF-8 again.
 */
#include "name_cleaning.h"

#include "fs_paths.h"
#include "fs_text.h"

namespace voran {
namespace {

constexpr size_t kMaxNameLength = 150;

bool must_be_replaced(char32_t c) {
  // Besides the ASCII controls this covers U+0080 to U+009F; testing decoded characters keeps
  // UTF-8 continuation bytes from matching.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

template <typename Pred>
std::u32string trim_if(std::u32string text, Pred pred) {
  size_t begin = 0, end = text.size();
  while (begin < end && pred(text[begin])) ++begin;
  while (end > begin && pred(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string clean_file_name(std::string_view text) {
  std::u32string name = decode_utf8_lossy(file_name_part(text));
  for (char32_t& c : name) {
    if (must_be_replaced(c)) c = U'_';
  }
  name = trim_if(std::move(name), is_unicode_space);
  name = trim_if(std::move(name), [](char32_t c) { return c == U'.'; });
  // Counts code points, not bytes: 150 three-byte characters stay whole and encode to 450 bytes.
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  if (name.empty()) return "descarga";
  return encode_utf8(name);
}

}  // namespace voran
