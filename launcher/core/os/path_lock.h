// One writer per path at a time within this process. Every atomic replacement of a file holds
// the lock of its target from the moment its temporary file is created until it is renamed or
// removed, so two saves of one project never share a temporary file, and the one that answers
// last is the one whose bytes are on disk.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace voran::os {

class PathLock {
 public:
  // Blocks until no other PathLock of the same path (absolute, normalised spelling) is held.
  explicit PathLock(const std::filesystem::path& target);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  std::filesystem::path::string_type key_;
  std::shared_ptr<std::mutex> mutex_;
};

}  // namespace voran::os
