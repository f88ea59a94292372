/*
 * Moves whole files through POSIX descriptors, looping until the system has delivered or taken all
 * bytes. A small owner closes the descriptor on early returns.
 */
#include "whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voran {

namespace {

// Call it straight after the failing call, since a later one may overwrite errno. In a return
// statement the error is built before ~Descriptor closes the file.
std::error_code last_error() { return {errno, std::system_category()}; }

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(last_error());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(last_error());
  // Opening a folder read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  std::string bytes;
  // The size is only a hint for the reservation; the loop reads until end of file, even if the
  // file reports 0 or grows.
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::expected<void, std::error_code> write_whole_file(const std::filesystem::path& path,
                                                      std::string_view bytes) {
  Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (file.fd < 0) return std::unexpected(last_error());
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // One write may take fewer bytes than asked, so the next starts where it stopped.
    done += static_cast<std::size_t>(n);
  }
  int fd = file.fd;
  // Given up before closing, so the destructor does not close it again; close is called by hand
  // because it can report a late write error.
  file.fd = -1;
  if (::close(fd) != 0) return std::unexpected(last_error());
  return {};
}

}  // namespace voran
