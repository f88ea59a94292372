// A POSIX ustar archive holding one regular file at its root.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace voran::publish {

// Header, data padded to 512 bytes, then the two zero blocks that end an archive.
// The name must fit the 100-byte name field (the launcher reads nothing else).
std::string ustar_single_file(std::string_view name, std::string_view data, std::int64_t mtime);

}  // namespace voran::publish
