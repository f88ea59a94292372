/*
 * Keeps the latest failure message per product id behind one mutex. Readers get copies, so a later
 * record cannot change what they hold.
 */
#include "product_error_table.h"

namespace voran {

void ProductErrorTable::record(const std::string& id, std::string message) {
  std::lock_guard lock(mutex_);
  messages_[id] = std::move(message);
}

std::optional<std::string> ProductErrorTable::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = messages_.find(id);
  if (it == messages_.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, std::string> ProductErrorTable::snapshot() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace voran
