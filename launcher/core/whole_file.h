// Reading and writing a file in one piece, with the operating system's error on failure.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace voran {

// The file's whole content. A folder or any read failure is an error.
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

// Creates or truncates the file, then writes all bytes.
std::expected<void, std::error_code> write_whole_file(const std::filesystem::path& path,
                                                      std::string_view bytes);

}  // namespace voran
