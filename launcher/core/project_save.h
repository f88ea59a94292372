// A project body written straight into the temporary file of its Atomic Write while it arrives:
// a save of hundreds of megabytes never holds the body in memory, and the disk works while the
// page is still sending. The target changes only when the whole body arrived and `finish`
// renamed the flushed temporary file over it; a body that is refused or cut short leaves the
// target exactly as it was.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"
#include "os/atomic_file.h"

namespace voran {

class StreamedSave {
 public:
  explicit StreamedSave(std::filesystem::path target);
  ~StreamedSave();
  StreamedSave(const StreamedSave&) = delete;
  StreamedSave& operator=(const StreamedSave&) = delete;

  // Takes the next piece of the body. After a write failure the rest is only counted, so the
  // caller can still judge the body (too large, cut short) before reporting the failure.
  void take(std::string_view piece);

  // Writes what is buffered, flushes the file and renames it over the target.
  Result<void> finish();

  // Removes the temporary file; the target stays as it was.
  void abandon();

 private:
  Result<void> open_if_needed();
  void flush_buffer();

  std::filesystem::path target_;
  std::optional<os::AtomicFile> file_;
  std::optional<Failure> failure_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
};

}  // namespace voran
