#include "os/path_lock.h"

#include <unordered_map>

namespace voran::os {
namespace {

// The process-wide table of paths being written; an entry lives while someone holds or waits
// for its lock.
struct LockTable {
  std::mutex mutex;
  std::unordered_map<std::filesystem::path::string_type, std::shared_ptr<std::mutex>> locks;
};

LockTable& lock_table() {
  static LockTable table;
  return table;
}

std::filesystem::path::string_type key_of(const std::filesystem::path& target) {
  std::error_code ignored;
  auto absolute = std::filesystem::absolute(target, ignored);
  return (ignored ? target : absolute).lexically_normal().native();
}

}  // namespace

PathLock::PathLock(const std::filesystem::path& target) : key_(key_of(target)) {
  auto& table = lock_table();
  {
    std::lock_guard hold(table.mutex);
    auto& slot = table.locks[key_];
    if (!slot) slot = std::make_shared<std::mutex>();
    mutex_ = slot;
  }
  mutex_->lock();
}

PathLock::~PathLock() {
  mutex_->unlock();
  auto& table = lock_table();
  std::lock_guard hold(table.mutex);
  // Every owner lets go under the table's lock, so the table's own reference being the last one
  // means nobody else holds or waits for this path.
  mutex_.reset();
  auto entry = table.locks.find(key_);
  if (entry != table.locks.end() && entry->second.use_count() == 1) table.locks.erase(entry);
}

}  // namespace voran::os
