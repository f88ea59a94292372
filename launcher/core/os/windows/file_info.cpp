/*
 * Reports what a path names (kind, size and last write time in Unix milliseconds) and removes
 * files and empty folders. file_info asks one open handle for all its facts, so they describe the
 * same file even if the name is replaced meanwhile. A path that cannot be opened or queried gives
 * no value, whatever the cause.
 */
#include "os/file_info.h"

#include <windows.h>

#include "os/windows/windows_failure.h"

namespace voran::os {
namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
std::int64_t unix_millis(const FILETIME& time) {
  const auto ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr std::int64_t kUnixEpochMillis = 11'644'473'600'000;
  // Ticks become milliseconds before the epoch shift: 116'444'736'000'000'000 ticks / 10'000 -
  // 11'644'473'600'000 = 0, which is 1970-01-01. Earlier times come out negative.
  return ticks / 10'000 - kUnixEpochMillis;
}

}  // namespace

std::optional<FileInfo> file_info(const std::filesystem::path& path, LinkHandling links) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // folders open too
  // Without this flag the open follows a link and the facts are those of its target.
  if (links == LinkHandling::Report) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool read = ::GetFileInformationByHandle(handle, &information) != 0;
  ::CloseHandle(handle);
  if (!read) return std::nullopt;
  FileInfo result;
  const DWORD attributes = information.dwFileAttributes;
  // Tested before the folder attribute, because a link to a folder carries both.
  if (links == LinkHandling::Report && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    result.kind = FileKind::Link;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.kind = FileKind::Folder;
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
    result.kind = FileKind::Regular;
  }
  result.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  result.modified_ms = unix_millis(information.ftLastWriteTime);
  return result;
}

Result<void> remove_file(const std::filesystem::path& path) {
  if (!::DeleteFileW(path.c_str())) return fail(last_windows_failure());
  return {};
}

// Windows refuses a folder that still has entries, and that refusal is dropped here.
void remove_empty_folder(const std::filesystem::path& folder) { ::RemoveDirectoryW(folder.c_str()); }

}  // namespace voran::os
