/*
 * Writes byte ranges to descriptors and whole files, turning errno values into failures.
 * write_file opens the path, passes the descriptor to write_all and closes it explicitly; it does
 * not call sync_descriptor, so its success does not promise that the bytes have reached the disk.
 */
#include "os/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os/system_failure.h"

namespace voran::os {

Result<void> write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(last_system_failure());
    if (n == 0) return fail(system_failure(EIO));
    // A write may take only part: if 4096 of 10000 bytes went, the next call starts at offset 4096
    // and asks for 5904.
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> sync_descriptor(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return fail(last_system_failure());
  }
  return {};
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueDescriptor file = open_retrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (!file) return fail(last_system_failure());
  if (auto written = write_all(file.get(), bytes); !written) return written;
  // The destructor would drop the error from close, so the descriptor is closed here while it can
  // still be returned.
  if (const int error = close_reporting(file); error != 0) return fail(system_failure(error));
  return {};
}

}  // namespace voran::os
