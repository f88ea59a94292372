/*
 * Names temporary files after the process that writes them and deletes those whose process has
 * gone. process_temporary_path builds the name, parse_temporary_name takes it apart again, and a
 * file goes only if the caller owns its base name and its process no longer runs.
 */
#include "os/stale_temporaries.h"

#include <windows.h>

#include <charconv>
#include <string>

#include "os/path_text.h"

namespace voran::os {

// For "state.json" in process 4120 this gives "state.json.tmp4120".
std::filesystem::path process_temporary_path(const std::filesystem::path& target) {
  return std::filesystem::path(target.native() + L".tmp" + std::to_wstring(::GetCurrentProcessId()));
}

// The returned base comes from a view into file_name, so keep that text alive while using the
// result.
std::optional<TemporaryName> parse_temporary_name(std::string_view file_name) {
  // The last mark counts: "a.tmp1.tmp22" gives base "a.tmp1" and process 22.
  const auto mark = file_name.rfind(".tmp");
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  const std::string_view digits = file_name.substr(mark + 4);
  // Accepts only what to_wstring can write, so no leading zero; nine digits at most fit a 32-bit
  // int.
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return TemporaryName{file_name.substr(0, mark), pid};
}

bool process_is_running(pid_t pid) {
  if (static_cast<DWORD>(pid) == ::GetCurrentProcessId()) return true;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A process we may not look at still exists.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD status = 0;
  // An ended process can still be opened while someone holds a handle to it, so its exit code
  // decides.
  const bool running = ::GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view base)>& owns) {
  std::error_code error;
  // A folder that cannot be opened or read further ends the sweep silently.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = path_bytes(it->path().filename());
    const auto temporary = parse_temporary_name(name);
    if (!temporary || !owns(temporary->base) || process_is_running(temporary->pid)) continue;
    // Only files and links go; a folder of that name is not ours.
    const auto status = it->symlink_status(error);
    if (error) break;
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
      ::DeleteFileW(it->path().c_str());
    }
  }
}

void remove_stale_temporaries_of(const std::filesystem::path& target) {
  const std::string name = path_bytes(target.filename());
  if (name.empty()) return;
  // A bare file name has no parent and lies in the current folder.
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  remove_stale_temporaries(folder, [&](std::string_view base) { return base == name; });
}

}  // namespace voran::os
