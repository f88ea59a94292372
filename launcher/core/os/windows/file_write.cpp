/*
 * Writes byte strings through CRT descriptors and turns CRT errors into Failures. write_file
 * truncates the target in place and does not call sync_descriptor; a caller that needs the bytes
 * on the disk flushes separately.
 */
#include "os/file_write.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "os/system_failure.h"

namespace voran::os {

Result<void> write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // _write returns an int, so pieces stay at 1 GiB or less: 2.5 GiB takes at least three calls.
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    const int n = ::_write(fd, bytes.data() + done, piece);
    if (n < 0) return fail(last_system_failure());
    // No progress without an error would loop forever.
    if (n == 0) return fail(system_failure(EIO));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// FlushFileBuffers through the CRT.
Result<void> sync_descriptor(int fd) {
  if (::_commit(fd) != 0) return fail(last_system_failure());
  return {};
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueDescriptor file = open_retrying(path, _O_WRONLY | _O_CREAT | _O_TRUNC, 0644);
  if (!file) return fail(last_system_failure());
  if (auto written = write_all(file.get(), bytes); !written) return written;
  // Closed explicitly because the destructor would discard a close error.
  if (const int error = close_reporting(file); error != 0) return fail(system_failure(error));
  return {};
}

}  // namespace voran::os
