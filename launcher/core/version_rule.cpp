/*
 * Reads a version strictly from left to right, with one position shared by the digit groups and
 * the dots between them.
 */
#include "version_rule.h"

namespace voran {

namespace {

// Reads one group of 1..9 digits at `pos`; advances `pos` past it.
std::optional<std::uint32_t> read_group(std::string_view text, std::size_t& pos) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Nine digits reach at most 999999999, which fits 32 bits, so the multiplication below cannot
    // overflow; a tenth digit refuses the text.
    if (++digits > 9) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
    ++pos;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  std::size_t pos = 0;
  std::uint32_t groups[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    auto group = read_group(text, pos);
    if (!group) return std::nullopt;
    groups[i] = *group;
  }
  if (pos != text.size()) return std::nullopt;
  return Version{groups[0], groups[1], groups[2]};
}

bool is_valid_version(std::string_view text) { return parse_version(text).has_value(); }

}  // namespace voran
