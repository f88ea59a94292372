/*
 * Keeps window records in a hash map behind one mutex and hands out copies, so a caller can go on
 * using a record after the lock is released or the entry is removed.
 */
#include "window_registry.h"

namespace voran::gtk {

void WindowRegistry::add(WindowRecord record) {
  std::lock_guard lock(mutex_);
  auto label = record.label;
  // The key is its own copy because the record's label moves away with it; a label already present
  // gets the new record.
  windows_.insert_or_assign(std::move(label), std::move(record));
}

std::optional<WindowRecord> WindowRegistry::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return std::nullopt;
  auto record = std::move(found->second);
  windows_.erase(found);
  return record;
}

std::optional<WindowRecord> WindowRegistry::find(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

std::optional<WindowRecord> WindowRegistry::find_by_view(const WebKitWebView* view) const {
  std::lock_guard lock(mutex_);
  // The map is keyed by label, so a view is found by walking it.
  for (const auto& [label, record] : windows_) {
    if (record.view == view) return record;
  }
  return std::nullopt;
}

std::vector<std::string> WindowRegistry::labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(windows_.size());
  for (const auto& [label, record] : windows_) out.push_back(label);
  return out;
}

}  // namespace voran::gtk
