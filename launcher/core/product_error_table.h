// The Product Error Table: product id → the Spanish message of a server that could not start.
//
// The launcher's only failure record. Written by a product server that cannot bind its port,
// read by `list_products` and `launch_product`. Every access holds the lock for one operation.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace voran {

class ProductErrorTable {
 public:
  // Inserts or replaces the message for `id`.
  void record(const std::string& id, std::string message);
  std::optional<std::string> find(const std::string& id) const;
  // A copy of the whole table taken under one lock (for listing every product at once).
  std::map<std::string, std::string> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> messages_;
};

}  // namespace voran
