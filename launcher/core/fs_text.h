// UTF-8 helpers for the project-file code: paths and names reach the page as JSON text, so
// every byte string that leaves the launcher is first turned into valid UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voran {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8 into Unicode scalar values; each invalid sequence becomes U+FFFD.
std::u32string decode_utf8_lossy(std::string_view bytes);

// Encodes scalar values as UTF-8.
std::string encode_utf8(std::u32string_view text);

// Same as encode_utf8(decode_utf8_lossy(bytes)): valid UTF-8 with U+FFFD for invalid input.
std::string utf8_lossy(std::string_view bytes);

// White space as the Unicode White_Space property defines it.
bool is_unicode_space(char32_t c);

}  // namespace voran
