// The steps of an atomic replacement that every system shares; what differs (opening the
// temporary file, write-back hints, the rename and its flushes) is in atomic_file_system.cpp.
#include "os/atomic_file.h"

#include <utility>

#include "os/atomic_file_system.h"
#include "os/file_write.h"
#include "os/stale_temporaries.h"
#include "os/system_failure.h"

namespace voran::os {
namespace {

// Every this many bytes the disk is asked to start writing what came so far, so it works while
// the rest is still arriving and the flush at commit waits only for the tail.
constexpr std::uint64_t kWritebackStep = 8u << 20;

}  // namespace

using atomic_file_system::creation_mode_for;
using atomic_file_system::open_temporary;
using atomic_file_system::start_writeback;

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
  if (synced) synced = atomic_file_system::replace_target(temporary_, target_);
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
  atomic_file_system::remove_temporary(temporary_);
  lock_.reset();
}

Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     const std::filesystem::path& temporary, std::string_view bytes,
                                     TemporaryOpening opening) {
  auto file = AtomicFile::create(target, temporary, opening);
  if (!file) return fail(file.error());
  if (auto written = file->append(bytes); !written) return written;
  return file->commit();
}

}  // namespace voran::os
