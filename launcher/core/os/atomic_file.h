// Replacing a file so that readers see either the old bytes or the new ones, never a mix, and
// so that a success means the new bytes are on the disk.
//
// The bytes go to a temporary file the caller names ("{path}.tmp{pid}" for project files and the
// recent list, "state.json.tmp", "{entry}.part"), which is flushed to the disk and renamed over
// the target; the folder is flushed after the rename. Until the rename, the target is untouched;
// an AtomicFile given up (or destroyed) before committing removes its temporary file.
//
// While an AtomicFile exists it holds the PathLock of its target: writers of one path within
// this process take turns, so none of them can overwrite or remove another's temporary file.
//
// Large files are written back while they are still being written (every few megabytes the
// disk is asked to start on what came so far), so the final flush waits only for the tail; and
// the blocks of a large target the rename replaces are released after commit returns, not inside
// it. Neither changes what a success means.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "failure.h"
#include "os/path_lock.h"
#include "os/unique_descriptor.h"

namespace voran::os {

enum class TemporaryOpening {
  // Whatever sits at the temporary name (a planted link, a hard link to another file) is
  // removed first and a file of our own is created: the bytes never go anywhere else.
  Fresh,
  // The temporary file is created or truncated like an ordinary write.
  Truncate,
};

class AtomicFile {
 public:
  // Waits for the target's PathLock, removes leftovers of dead processes beside the target,
  // and opens the temporary file with `mode`, or else the target's permission bits (0666 before
  // the umask for a new target).
  static Result<AtomicFile> create(const std::filesystem::path& target, std::filesystem::path temporary,
                                   TemporaryOpening opening = TemporaryOpening::Fresh,
                                   std::optional<unsigned> mode = std::nullopt);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  ~AtomicFile();

  // Appends bytes to the temporary file.
  Result<void> append(std::string_view bytes);
  // Flushes, closes and renames the temporary file over the target, then flushes the folder.
  // On failure the temporary file is removed and the target is as it was.
  Result<void> commit();
  // Closes and removes the temporary file.
  void abandon();

  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  AtomicFile(std::filesystem::path target, std::filesystem::path temporary, UniqueDescriptor file,
             std::unique_ptr<PathLock> lock);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  UniqueDescriptor file_;
  std::unique_ptr<PathLock> lock_;
  bool open_ = false;
  std::uint64_t written_ = 0;
  std::uint64_t written_back_ = 0;
};

// The whole replacement in one call.
Result<void> replace_file_atomically(const std::filesystem::path& target, const std::filesystem::path& temporary,
                                     std::string_view bytes, TemporaryOpening opening = TemporaryOpening::Fresh);

// Copies `source` over `target` the same way, in pieces (never the whole file in memory), with
// the source's permission bits. A copy cut short by a crash leaves only a temporary file, never
// a short target.
Result<void> copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                                  const std::filesystem::path& temporary);

}  // namespace voran::os
