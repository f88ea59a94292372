/*
 * Makes text from request headers fit for use as titles and names. Percent escapes are undone into
 * raw bytes first and only then repaired as UTF-8, because one character may span several escapes.
 * Title cleaning works on code points, so its cut cannot split a character.
 */
#include "header_value.h"

#include "fs_text.h"

namespace voran {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

}  // namespace

std::string decode_header_value(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      int high = hex_value(value[i + 1]);
      int low = hex_value(value[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, "A". Decoded bytes are not scanned again, so "%2541" ends
        // as "%41".
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(value[i]);
  }
  return utf8_lossy(bytes);
}

std::string clean_title(std::string_view text, std::string_view fallback) {
  std::u32string kept;
  for (char32_t c : decode_utf8_lossy(text)) {
    if (!is_control(c)) kept.push_back(c);
  }
  // Trimming follows the control filter, so spaces that stood behind a control character go too.
  std::size_t begin = 0;
  std::size_t end = kept.size();
  while (begin < end && is_unicode_space(kept[begin])) ++begin;
  while (end > begin && is_unicode_space(kept[end - 1])) --end;
  std::u32string_view trimmed(kept.data() + begin, end - begin);
  if (trimmed.empty()) return std::string(fallback);
  return encode_utf8(trimmed.substr(0, 110));
}

}  // namespace voran
