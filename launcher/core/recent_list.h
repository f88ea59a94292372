// The recent-list file: UTF-8 text, one path per line, newest first, every line ended by "\n".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

inline constexpr size_t kRecentListLimit = 60;

// Splits the file's text into entries: lines end at "\n" (a "\r" before it is dropped), white
// space is trimmed and empty lines are skipped. Text that is not UTF-8 gives no entries. No
// length limit is applied: the list shrinks to its limit with the next change.
std::vector<std::string> parse_recent_list(std::string_view text);

std::string format_recent_list(const std::vector<std::string>& entries);

// Reads and parses the file; a missing or unreadable file counts as empty.
std::vector<std::string> load_recent_list(const std::filesystem::path& file);

}  // namespace voran
