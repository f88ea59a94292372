// AtomicFile on POSIX systems: the temporary file is opened without following links, written
// back early with sync_file_range, renamed over the target and the folder flushed; a large
// replaced file is released after the commit returns.
#include "os/atomic_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "os/file_write.h"
#include "os/system_failure.h"

namespace voran::os {
namespace {

// After a rename the new name lives in the folder's entries: without flushing the folder, a
// power cut could bring back the old file although the save was answered as done. Folders that
// cannot be flushed (some file systems refuse) are not a failure of the save.
void sync_folder_of(const std::filesystem::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  UniqueDescriptor descriptor = open_retrying(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor) (void)sync_descriptor(descriptor.get());
}

// Targets at least this large are released after the commit (see hold_replaced).
constexpr off_t kReleaseLaterFrom = 4 << 20;

// Freeing the blocks of a replaced file happens where its last link and descriptor go: inside
// the rename, which then takes about as long as writing a fair share of the file (ext4: some
// 15 ms per 50 MB). Holding the old file open across the rename moves that work to the close.
// Only a large regular file is held; anything else (a link, a FIFO, a device) is not opened.
UniqueDescriptor hold_replaced(const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kReleaseLaterFrom)
    return {};
  UniqueDescriptor old = open_retrying(target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (!old || ::fstat(old.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return old;
}

// Closes the held file on a thread of its own, so the caller answers without waiting for the
// blocks to be freed. Without a thread it is closed here.
void release_in_background(UniqueDescriptor old) {
  if (!old) return;
  const int fd = old.get();
  try {
    std::thread([fd] { ::close(fd); }).detach();
    (void)old.release();
  } catch (const std::system_error&) {
  }
}

}  // namespace

namespace atomic_file_system {

// The renamed file takes the place of the target, so it starts with the target's permission
// bits: saving a project the user keeps private must not make it readable by others.
unsigned creation_mode_for(const std::filesystem::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
  return 0666;
}

UniqueDescriptor open_temporary(const std::filesystem::path& temporary, unsigned mode,
                                TemporaryOpening opening) {
  if (opening == TemporaryOpening::Fresh) {
    ::unlink(temporary.c_str());
    return open_retrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  return open_retrying(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

void start_writeback(int fd, std::uint64_t from, std::uint64_t to) {
  // Only a hint: where the file system ignores it, the flush at commit writes everything as before.
  (void)::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from),
                          SYNC_FILE_RANGE_WRITE);
}

void remove_temporary(const std::filesystem::path& temporary) { ::unlink(temporary.c_str()); }

Result<void> replace_target(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  UniqueDescriptor replaced = hold_replaced(target);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(last_system_failure());
  sync_folder_of(target);
  release_in_background(std::move(replaced));
  return {};
}

}  // namespace atomic_file_system

Result<void> copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                                  const std::filesystem::path& temporary) {
  UniqueDescriptor input = open_retrying(source, O_RDONLY | O_CLOEXEC);
  if (!input) return fail(last_system_failure());
  struct stat info {};
  if (::fstat(input.get(), &info) != 0) return fail(last_system_failure());
  auto file = AtomicFile::create(target, temporary, TemporaryOpening::Fresh, info.st_mode & 0777);
  if (!file) return fail(file.error());
  static constexpr std::size_t kChunk = 1 << 20;
  auto buffer = std::make_unique<char[]>(kChunk);
  for (;;) {
    const ssize_t n = ::read(input.get(), buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(last_system_failure());
    if (n == 0) break;
    if (auto written = file->append({buffer.get(), static_cast<std::size_t>(n)}); !written) return written;
  }
  return file->commit();
}

}  // namespace voran::os
