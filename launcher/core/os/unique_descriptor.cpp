/*
 * Implements ownership of a descriptor, where -1 means none, together with an open that retries
 * and a close that reports its error.
 */
#include "os/unique_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace voran::os {

UniqueDescriptor& UniqueDescriptor::operator=(UniqueDescriptor&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak otherwise. The check above keeps a self-move from
    // closing the one it should keep.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueDescriptor::~UniqueDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueDescriptor open_retrying(const std::filesystem::path& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return UniqueDescriptor(fd);
}

int close_reporting(UniqueDescriptor& descriptor) {
  // Released before closing, so the destructor cannot close the same number a second time.
  const int fd = descriptor.release();
  if (fd < 0) return 0;
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace voran::os
