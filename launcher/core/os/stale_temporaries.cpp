/*
 * Names this process's temporary files and deletes those that ended processes left behind.
 * process_temporary_path and parse_temporary_name must agree on the name's form, since the process
 * id in it is the only link to the writer. The folder scan parses each entry, asks the caller
 * whether the base name is its own, and checks the process before it deletes anything.
 */
#include "os/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace voran::os {

std::filesystem::path process_temporary_path(const std::filesystem::path& target) {
  return std::filesystem::path(target.native() + ".tmp" + std::to_string(::getpid()));
}

std::optional<TemporaryName> parse_temporary_name(std::string_view file_name) {
  // The last mark counts, so a target whose own name contains one still works: "a.tmp12.tmp345"
  // gives base "a.tmp12" and process 345.
  const auto mark = file_name.rfind(".tmp");
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  const std::string_view digits = file_name.substr(mark + 4);
  // Nine digits at most fit a 32-bit pid_t, and std::to_string writes no leading zero, so
  // "x.tmp007" is not one of these names.
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  // The base is a view into file_name and is valid only as long as that text is.
  return TemporaryName{file_name.substr(0, mark), pid};
}

bool process_is_running(pid_t pid) {
  if (pid == ::getpid()) return true;
  // Signal 0 delivers nothing and only tests that the process exists. EPERM means it does, but
  // this user may not signal it.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view base)>& owns) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    const auto temporary = parse_temporary_name(name);
    if (!temporary || !owns(temporary->base) || process_is_running(temporary->pid)) continue;
    // Only files and links go; a folder of that name is not ours.
    struct stat info {};
    // Looks the name up in the opened folder and does not follow a link, so the entry itself is
    // judged rather than its target.
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

void remove_stale_temporaries_of(const std::filesystem::path& target) {
  const std::string name = target.filename().native();
  // A path ending in a slash has no file name, and so no leftovers to look for.
  if (name.empty()) return;
  // A bare name such as "a.vrn" has an empty parent path, which opendir could not open.
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  remove_stale_temporaries(folder, [&](std::string_view base) { return base == name; });
}

}  // namespace voran::os
