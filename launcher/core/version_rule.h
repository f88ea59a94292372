// The Version Rule: three groups of 1 to 9 ASCII digits separated by single dots, compared
// numerically group by group (01.2.3 equals 1.2.3).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace voran {

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  auto operator<=>(const Version&) const = default;
};

// The version when `text` follows the rule exactly, otherwise std::nullopt.
std::optional<Version> parse_version(std::string_view text);

bool is_valid_version(std::string_view text);

}  // namespace voran
