// Bytes from the operating system's random source (never a seeded generator of our own).
#pragma once

#include <cstdint>
#include <span>

namespace voran::os {

// Fills every byte. Throws std::runtime_error when the system has no random source to give:
// without one there is no safe session token.
void fill_random(std::span<std::uint8_t> bytes);

}  // namespace voran::os
