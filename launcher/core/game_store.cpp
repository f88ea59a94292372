#include "game_store.h"

namespace voran {

std::uint64_t GameStore::add(std::string page) {
  const std::uint64_t id = counter_.fetch_add(1) + 1;
  auto shared = std::make_shared<const std::string>(std::move(page));
  std::lock_guard lock(mutex_);
  pages_[id] = std::move(shared);
  // Keep ids id-3 .. id: everything whose id plus 3 is below the new id goes.
  for (auto it = pages_.begin(); it != pages_.end() && it->first + 3 < id;) it = pages_.erase(it);
  return id;
}

std::shared_ptr<const std::string> GameStore::find(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  if (it == pages_.end()) return nullptr;
  return it->second;
}

}  // namespace voran
