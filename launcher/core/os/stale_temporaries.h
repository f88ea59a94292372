// Temporary files left behind by a launcher that was killed while writing.
//
// A temporary file of this process is named "{target}.tmp{process id}". When a process dies
// between creating it and renaming it, the file stays (often full size) and nothing would ever
// remove it. Before a target is written again, such leftovers of processes that no longer run
// are removed; those of running processes (another launcher instance mid-save) are left alone.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace voran::os {

// "{target}.tmp{this process id}".
std::filesystem::path process_temporary_path(const std::filesystem::path& target);

// For "{base}.tmp{digits}" the base name and the process id; nothing for any other name.
struct TemporaryName {
  std::string_view base;
  pid_t pid;
};
std::optional<TemporaryName> parse_temporary_name(std::string_view file_name);

// True while a process of that id exists (also when it belongs to another user).
bool process_is_running(pid_t pid);

// Removes, in `folder`, every regular file or link "{base}.tmp{pid}" for which `owns(base)` is
// true and whose process no longer runs. Failures are ignored: the leftovers only cost space.
void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view base)>& owns);

// The leftovers of one target.
void remove_stale_temporaries_of(const std::filesystem::path& target);

}  // namespace voran::os
