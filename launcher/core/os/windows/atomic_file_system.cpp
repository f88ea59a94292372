// AtomicFile on Windows: the temporary file is written and flushed through a CRT descriptor and
// moved over the target with MoveFileExW (replacing it, and returning only once the move is on
// the disk). NTFS journals the folder entry itself, so there is no folder to flush afterwards.
// The POSIX file's write-back hints and its late release of a replaced file have no counterpart
// here: the flush at commit writes everything, as a success requires.
#include "os/atomic_file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <memory>
#include <utility>

#include "os/file_write.h"
#include "os/system_failure.h"
#include "os/windows/windows_failure.h"

namespace voran::os {
namespace atomic_file_system {

// Windows keeps no permission bits a save could widen; the descriptor is opened writable.
unsigned creation_mode_for(const std::filesystem::path&) { return 0666; }

UniqueDescriptor open_temporary(const std::filesystem::path& temporary, unsigned mode,
                                TemporaryOpening opening) {
  if (opening == TemporaryOpening::Fresh) {
    // A link or any file left at the temporary name goes first: the bytes land in a new file.
    ::DeleteFileW(temporary.c_str());
    return open_retrying(temporary, _O_WRONLY | _O_CREAT | _O_EXCL, mode);
  }
  return open_retrying(temporary, _O_WRONLY | _O_CREAT | _O_TRUNC, mode);
}

void start_writeback(int, std::uint64_t, std::uint64_t) {}

void remove_temporary(const std::filesystem::path& temporary) { ::DeleteFileW(temporary.c_str()); }

Result<void> replace_target(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(last_windows_failure());
  }
  return {};
}

}  // namespace atomic_file_system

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
