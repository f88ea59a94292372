// What session pairing needs from other relay processes when several share one address: a shared
// table of session keys and a way to send a message to the relay that holds a given connection.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace voran::relay {

class PairingLink {
 public:
  virtual ~PairingLink() = default;
  virtual const std::string& node_id() const = 0;
  // Takes the key for this relay's host `host_id`; false when another relay's host holds it.
  virtual bool claim_key(const std::string& key, const std::string& host_id) = 0;
  virtual void release_key(const std::string& key, const std::string& host_id) = 0;
  // The relay and host holding the key, if any.
  struct Holder {
    std::string node;
    std::string host_id;
  };
  virtual std::optional<Holder> key_holder(const std::string& key) = 0;
  virtual void to_node(const std::string& node, const nlohmann::json& message) = 0;
};

}  // namespace voran::relay
