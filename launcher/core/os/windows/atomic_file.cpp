// AtomicFile on Windows: the temporary file is written and flushed through a CRT descriptor and
// moved over the target with MoveFileExW (replacing it, and returning only once the move is on
// the disk). NTFS journals the folder entry itself, so there is no folder to flush afterwards.
// The POSIX file's write-back hints and its late release of a replaced file have no counterpart
// here: the flush at commit writes everything, as a success requires.
#include "os/atomic_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "os/file_write.h"
#include "os/stale_temporaries.h"
#include "os/system_failure.h"
#include "os/windows/windows_failure.h"

namespace voran::os {
namespace {

UniqueDescriptor open_temporary(const std::filesystem::path& temporary, unsigned mode, TemporaryOpening opening) {
  if (opening == TemporaryOpening::Fresh) {
    // A link or any file left at the temporary name goes first: the bytes land in a new file.
    ::DeleteFileW(temporary.c_str());
    return open_retrying(temporary, _O_WRONLY | _O_CREAT | _O_EXCL, mode);
  }
  return open_retrying(temporary, _O_WRONLY | _O_CREAT | _O_TRUNC, mode);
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
  UniqueDescriptor file = open_temporary(temporary, mode.value_or(0666), opening);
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
  return written;
}

Result<void> AtomicFile::commit() {
  if (!open_) return fail(FailureCode::Invalid, "El archivo temporal ya está cerrado");
  auto synced = sync_descriptor(file_.get());
  const int close_error = close_reporting(file_);
  if (synced && close_error != 0) synced = fail(system_failure(close_error));
  if (synced && !::MoveFileExW(temporary_.c_str(), target_.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    synced = fail(last_windows_failure());
  }
  if (!synced) {
    abandon();
    return synced;
  }
  open_ = false;
  lock_.reset();
  return {};
}

void AtomicFile::abandon() {
  if (!open_) return;
  open_ = false;
  (void)close_reporting(file_);
  ::DeleteFileW(temporary_.c_str());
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
  UniqueDescriptor input = open_retrying(source, _O_RDONLY);
  if (!input) return fail(last_system_failure());
  auto file = AtomicFile::create(target, temporary, TemporaryOpening::Fresh);
  if (!file) return fail(file.error());
  static constexpr unsigned kChunk = 1 << 20;
  auto buffer = std::make_unique<char[]>(kChunk);
  for (;;) {
    const int n = ::_read(input.get(), buffer.get(), kChunk);
    if (n < 0) return fail(last_system_failure());
    if (n == 0) break;
    if (auto written = file->append({buffer.get(), static_cast<std::size_t>(n)}); !written) return written;
  }
  return file->commit();
}

}  // namespace voran::os
