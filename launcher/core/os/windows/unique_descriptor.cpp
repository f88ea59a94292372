// CRT descriptors over Win32 files: opened from the UTF-16 path, in binary mode (no newline
// translation), never inherited by child processes.
#include "os/unique_descriptor.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

namespace voran::os {

UniqueDescriptor& UniqueDescriptor::operator=(UniqueDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueDescriptor::~UniqueDescriptor() {
  if (fd_ >= 0) ::_close(fd_);
}

UniqueDescriptor open_retrying(const std::filesystem::path& path, int flags, unsigned mode) {
  // Windows has no permission bits: a file is read-only or not.
  const int permission = (mode & 0222) != 0 || mode == 0 ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
  return UniqueDescriptor(::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, permission));
}

int close_reporting(UniqueDescriptor& descriptor) {
  const int fd = descriptor.release();
  if (fd < 0) return 0;
  if (::_close(fd) != 0) return errno;
  return 0;
}

}  // namespace voran::os
