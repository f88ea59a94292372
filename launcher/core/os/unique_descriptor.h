// An owned file descriptor, closed when it goes out of scope.
#pragma once

#include <filesystem>
#include <utility>

namespace voran::os {

class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int fd) : fd_(fd) {}
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept;
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
  ~UniqueDescriptor();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// open(2), retried while a signal interrupts it. The descriptor is empty on failure (errno set).
UniqueDescriptor open_retrying(const std::filesystem::path& path, int flags, unsigned mode = 0);

// close(2) that reports a delayed write error. It is never retried on EINTR: on Linux the
// descriptor is gone either way, and a retry could close a descriptor another thread just got.
// Returns 0 or the errno value.
int close_reporting(UniqueDescriptor& descriptor);

}  // namespace voran::os
