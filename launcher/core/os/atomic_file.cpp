#include "os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "os/file_write.h"
#include "os/stale_temporaries.h"
#include "os/system_failure.h"

namespace voran::os {
namespace {

// The renamed file takes the place of the target, so it starts with the target's permission
// bits: saving a project the user keeps private must not make it readable by others.
unsigned creation_mode_for(const std::filesystem::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
  return 0666;
}

UniqueDescriptor open_temporary(const std::filesystem::path& temporary, unsigned mode, TemporaryOpening opening) {
  if (opening == TemporaryOpening::Fresh) {
    ::unlink(temporary.c_str());
    return open_retrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  return open_retrying(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

// After a rename the new name lives in the folder's entries: without flushing the folder, a
// power cut could bring back the old file although the save was answered as done. Folders that
// cannot be flushed (some file systems refuse) are not a failure of the save.
void sync_folder_of(const std::filesystem::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  UniqueDescriptor descriptor = open_retrying(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor) (void)sync_descriptor(descriptor.get());
}

// Every this many bytes the disk is asked to start writing what came so far, so it works while
// the rest is still arriving and the flush at commit waits only for the tail.
constexpr std::uint64_t kWritebackStep = 8u << 20;

// Targets at least this large are released after the commit (see hold_replaced).
constexpr off_t kReleaseLaterFrom = 4 << 20;

void start_writeback(int fd, std::uint64_t from, std::uint64_t to) {
  // Only a hint: where the file system ignores it, the flush at commit writes everything as before.
  (void)::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from), SYNC_FILE_RANGE_WRITE);
}

// Freeing the blocks of a replaced file happens where its last link and descriptor go: inside
// the rename, which then takes about as long as writing a fair share of the file (ext4: some
// 15 ms per 50 MB). Holding the old file open across the rename moves that work to the close.
// Only a large regular file is held; anything else (a link, a FIFO, a device) is not opened.
UniqueDescriptor hold_replaced(const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kReleaseLaterFrom) return {};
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

AtomicFile::AtomicFile(std::filesystem::path target, std::filesystem::path temporary, UniqueDescriptor file,
                       std::unique_ptr<PathLock> lock)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(std::move(file)),
      lock_(std::move(lock)),
      open_(true) {}

Result<AtomicFile> AtomicFile::create(const std::filesystem::path& target, std::filesystem::path temporary,
                                      TemporaryOpening opening, std::optional<unsigned> mode) {
  auto lock = std::make_unique<PathLock>(target);
  remove_stale_temporaries_of(target);
  UniqueDescriptor file = open_temporary(temporary, mode.value_or(creation_mode_for(target)), opening);
  if (!file) return fail(last_system_failure());
  return AtomicFile(target, std::move(temporary), std::move(file), std::move(lock));
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(std::move(other.file_)),
      lock_(std::move(other.lock_)),
      open_(std::exchange(other.open_, false)),
      written_(other.written_),
      written_back_(other.written_back_) {}

AtomicFile::~AtomicFile() {
  if (open_) abandon();
}

Result<void> AtomicFile::append(std::string_view bytes) {
  if (!open_) return fail(FailureCode::Invalid, "El archivo temporal ya está cerrado");
  auto written = write_all(file_.get(), bytes);
  if (!written) {
    abandon();
    return written;
  }
  written_ += bytes.size();
  if (written_ - written_back_ >= kWritebackStep) {
    start_writeback(file_.get(), written_back_, written_);
    written_back_ = written_;
  }
  return written;
}

Result<void> AtomicFile::commit() {
  if (!open_) return fail(FailureCode::Invalid, "El archivo temporal ya está cerrado");
  auto synced = sync_descriptor(file_.get());
  const int close_error = close_reporting(file_);
  if (synced && close_error != 0) synced = fail(system_failure(close_error));
  UniqueDescriptor replaced = synced ? hold_replaced(target_) : UniqueDescriptor();
  if (synced && ::rename(temporary_.c_str(), target_.c_str()) != 0) synced = fail(last_system_failure());
  if (!synced) {
    abandon();
    return synced;
  }
  open_ = false;
  sync_folder_of(target_);
  lock_.reset();
  release_in_background(std::move(replaced));
  return {};
}

void AtomicFile::abandon() {
  if (!open_) return;
  open_ = false;
  (void)close_reporting(file_);
  ::unlink(temporary_.c_str());
  lock_.reset();
}

Result<void> replace_file_atomically(const std::filesystem::path& target, const std::filesystem::path& temporary,
                                     std::string_view bytes, TemporaryOpening opening) {
  auto file = AtomicFile::create(target, temporary, opening);
  if (!file) return fail(file.error());
  if (auto written = file->append(bytes); !written) return written;
  return file->commit();
}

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
