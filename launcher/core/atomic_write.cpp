#include "atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace voran {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

// Writes all bytes, going on after short writes and retrying writes cut short by a signal.
int write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress would loop for ever
    done += static_cast<size_t>(n);
  }
  return 0;
}

// The renamed file takes the place of the target, so it starts with the target's permission
// bits: saving a project the user keeps private must not make it readable by others.
mode_t creation_mode_for(const std::filesystem::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
  return 0666;
}

int fsync_retrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::filesystem::path atomic_temporary_path(const std::filesystem::path& target) {
  return std::filesystem::path(target.native() + ".tmp" + std::to_string(::getpid()));
}

std::expected<std::filesystem::path, std::string> write_temporary_file(const std::filesystem::path& target,
                                                                       std::string_view bytes) {
  const auto temporary = atomic_temporary_path(target);
  // A leftover of the same name is replaced by a file of our own: whatever sits there (a link
  // planted beside the project, a hard link to another file) must never receive the bytes.
  ::unlink(temporary.c_str());
  int fd;
  do {
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                creation_mode_for(target));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(system_error_text(errno));

  int error = write_all(fd, bytes);
  if (error == 0) error = fsync_retrying(fd);
  // close() may report a delayed write error; it must not be retried on EINTR (the descriptor
  // is gone either way on Linux).
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(system_error_text(error));
  }
  return temporary;
}

std::expected<void, std::string> replace_with_temporary(const std::filesystem::path& temporary,
                                                        const std::filesystem::path& target) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(system_error_text(error));
  }
  return {};
}

std::expected<void, std::string> atomic_write(const std::filesystem::path& target, std::string_view bytes) {
  auto temporary = write_temporary_file(target, bytes);
  if (!temporary) return std::unexpected(temporary.error());
  return replace_with_temporary(*temporary, target);
}

}  // namespace voran
