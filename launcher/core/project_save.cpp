/*
 * Gathers body pieces in a one-megabyte buffer and appends each full buffer to a temporary file,
 * created on first use. The first failure is kept in failure_ and returned by finish, since take
 * itself reports nothing.
 */
#include "project_save.h"

#include <cstring>

#include "atomic_write.h"

namespace voran {
namespace {

// The HTTP library hands the body over in small pieces; writing each one on its own would cost
// one system call per few kilobytes.
constexpr std::size_t kWriteBuffer = 1 << 20;

}  // namespace

StreamedSave::StreamedSave(std::filesystem::path target) : target_(std::move(target)) {}

StreamedSave::~StreamedSave() { abandon(); }

Result<void> StreamedSave::open_if_needed() {
  if (failure_) return fail(*failure_);
  if (file_) return {};
  auto created = os::AtomicFile::create(target_, atomic_temporary_path(target_));
  if (!created) {
    failure_ = created.error();
    return fail(*failure_);
  }
  file_.emplace(std::move(*created));
  buffer_ = std::make_unique<char[]>(kWriteBuffer);
  return {};
}

void StreamedSave::flush_buffer() {
  if (buffered_ == 0 || !file_) return;
  auto written = file_->append(std::string_view(buffer_.get(), buffered_));
  buffered_ = 0;
  if (!written) {
    failure_ = written.error();
    file_.reset();
  }
}

void StreamedSave::take(std::string_view piece) {
  if (!open_if_needed()) return;
  // A 2.5 MiB piece arriving at an empty buffer causes two writes and leaves 512 KiB buffered. A
  // failed write empties file_, which ends the loop.
  while (!piece.empty() && file_) {
    const std::size_t room = std::min(piece.size(), kWriteBuffer - buffered_);
    std::memcpy(buffer_.get() + buffered_, piece.data(), room);
    buffered_ += room;
    piece.remove_prefix(room);
    if (buffered_ == kWriteBuffer) flush_buffer();
  }
}

Result<void> StreamedSave::finish() {
  // Opens the file even if no piece ever came, so an empty body commits an empty file.
  if (auto opened = open_if_needed(); !opened) return opened;
  flush_buffer();
  if (failure_) return fail(*failure_);
  auto committed = file_->commit();
  file_.reset();
  return committed;
}

// After finish file_ is empty, so the destructor's call then removes nothing.
void StreamedSave::abandon() {
  if (file_) file_->abandon();
  file_.reset();
  buffered_ = 0;
}

}  // namespace voran
