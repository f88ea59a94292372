// Reading a file in one piece, with a ceiling on how much is taken into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "failure.h"

namespace voran::os {

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// The file's whole content. A folder is Invalid; a file that holds (or grows while being read
// to) more than `limit` bytes is TooLarge, found without reading past the limit. The size the
// file reports is only a hint for the first reservation: the file may change meanwhile.
Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit = kNoSizeLimit);

}  // namespace voran::os
