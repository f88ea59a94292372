// The Game Store: the game pages the Engine page posted to play, kept in memory.
//
// Ids come from a counter starting at 0 (first game: 1), never reused during a run. Only the four
// newest games stay; an older game window that reloads gets 404. Pages are shared, not copied,
// between the store and the answers being sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace voran {

class GameStore {
 public:
  // Stores the page under the next id and evicts all but the four newest; returns the id.
  std::uint64_t add(std::string page);
  std::shared_ptr<const std::string> find(std::uint64_t id) const;

 private:
  std::atomic<std::uint64_t> counter_{0};
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<const std::string>> pages_;
};

}  // namespace voran
