// Header Value Decoding and Title Cleaning for the bridge headers (`x-vl-title`, `x-vl-path`,
// `x-vl-name`) and the title body.
#pragma once

#include <string>
#include <string_view>

namespace voran {

// "%" + two hex digits becomes that byte; everything else (a lone "%", "+") passes unchanged.
// The bytes are then read as UTF-8 with U+FFFD for each invalid sequence.
std::string decode_header_value(std::string_view value);

inline constexpr std::string_view kDefaultWindowTitle = "VORAN Engine";
inline constexpr std::string_view kDefaultGameTitle = "Juego · VORAN";

// Removes control characters (below U+0020 and U+007F..U+009F), trims white space, keeps the
// first 110 characters; `fallback` when nothing is left. `text` is UTF-8 (invalid sequences
// become U+FFFD).
std::string clean_title(std::string_view text, std::string_view fallback);

}  // namespace voran
