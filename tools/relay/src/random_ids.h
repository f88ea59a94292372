// Identifiers, keys and tokens drawn from the operating system's random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace voran::relay {

std::uint32_t random_u32();
// n characters from 0-9a-z, without modulo bias.
std::string random_base36(std::size_t n);
// n random bytes as lower-case hexadecimal (2n characters).
std::string random_hex(std::size_t bytes);
// Six decimal digits, never starting with 0 (100000 to 999999).
std::string random_six_digits();

bool is_six_digits(std::string_view text);

}  // namespace voran::relay
