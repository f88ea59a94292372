// Writes a file so that readers see either the old bytes or the new ones, never a mix: the
// bytes go to "{path}.tmp{pid}", are flushed to the disk, and the temporary file is renamed over
// the target. A failure at any step removes the temporary file and leaves the target unchanged.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace voran {

// The temporary name used for `target`: its text followed by ".tmp" and the process id.
std::filesystem::path atomic_temporary_path(const std::filesystem::path& target);

// First half of an atomic write: replaces any leftover temporary file with a fresh one (never
// following a link there) carrying the target's permission bits, writes every byte
// (retrying interrupted and short writes), flushes it to the disk and closes it. On failure the
// temporary file is removed. Returns the temporary path or the system's description of the failure.
std::expected<std::filesystem::path, std::string> write_temporary_file(const std::filesystem::path& target,
                                                                       std::string_view bytes);

// Second half: renames the temporary file over the target (removing the temporary on failure).
std::expected<void, std::string> replace_with_temporary(const std::filesystem::path& temporary,
                                                        const std::filesystem::path& target);

// Both halves.
std::expected<void, std::string> atomic_write(const std::filesystem::path& target, std::string_view bytes);

}  // namespace voran
