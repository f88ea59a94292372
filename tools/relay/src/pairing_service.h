// Workspace Sessions: a host registers a 6-digit key, guests join with it, and `d` frames travel
// between the host and its own guests only. With a PairingLink, the host and a guest may sit on
// different relay processes.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "guess_throttle.h"
#include "pairing_link.h"
#include "peer.h"
#include "relay_options.h"

namespace voran::relay {

class PairingService : public FrameService {
 public:
  PairingService(const Limits& limits, PairingLink* link);

  bool opens_with(std::string_view type) const override;
  bool knows(std::string_view type) const override;
  void on_frame(const PeerPtr& peer, const nlohmann::json& frame, const std::string& type) override;
  void on_close(const PeerPtr& peer) override;
  nlohmann::json error_frame(const std::string& reason) const override;
  bool takes_scanned_frames() const override { return true; }
  bool on_scanned_frame(const PeerPtr& peer, const FrameScan& scan, std::string_view type) override;

  // A message from another relay (see pairing_link.h), already parsed.
  void on_link_message(const nlohmann::json& message);
  // Keys this relay holds, so the link can keep them alive in the shared table.
  std::vector<std::pair<std::string, std::string>> held_keys();

 private:
  struct RemoteGuest {
    std::string node;
  };
  struct Host {
    PeerPtr peer;
    std::string id;   // "h" + serial, unique within this relay
    std::string key;
    // guest id → the guest's peer (here) or the relay it is connected to
    std::unordered_map<std::string, std::variant<PeerPtr, RemoteGuest>> guests;
  };
  struct RemoteHost {
    std::string node;
    std::string host_id;
  };
  struct Guest {
    PeerPtr peer;
    std::variant<std::uint64_t, RemoteHost> host;  // local host serial or remote host
  };

  void host(const PeerPtr& peer, const nlohmann::json& frame);
  void rekey(const PeerPtr& peer, const nlohmann::json& frame);
  // Where a `d` frame goes: a peer here, or another relay.
  struct Route {
    PeerPtr target;
    bool remote = false;
    bool from_host = false;
    std::string node, guest_id, host_id;
  };
  // Null when the sender is neither host nor guest. An incomplete frame is answered here and
  // gets an empty route, as does a frame for a guest that has just left.
  std::optional<Route> route_d(const PeerPtr& peer, const std::string* to, bool has_d);
  // Returns true when the frame was a `d` of a host or guest (handled under a shared lock).
  bool forward(const PeerPtr& peer, const nlohmann::json& frame);
  // `d` is the JSON text of the payload.
  static void send_d(const Route& route, std::string_view d);
  void send_d_remote(const Route& route, const nlohmann::json& d);
  void kick(const PeerPtr& peer, const nlohmann::json& frame);
  void join(const PeerPtr& peer, const nlohmann::json& frame);

  // Callers hold mutex_.
  bool key_taken(const std::string& key, const std::string& host_id);
  void end_host(std::uint64_t serial);
  void drop_guest(const std::string& guest_id, bool tell_host);
  std::string join_remote(const PeerPtr& peer, const PairingLink::Holder& holder, const std::string& key);

  void fail(const PeerPtr& peer, const std::string& reason) const;

  PairingLink* link_;
  GuessThrottle guesses_;
  // Forwarding `d` frames only reads the tables (shared); pairing changes them (exclusive).
  std::shared_mutex mutex_;
  std::unordered_map<std::string, std::uint64_t> host_by_key_;
  std::unordered_map<std::uint64_t, Host> hosts_;
  std::unordered_map<std::string, std::uint64_t> host_by_id_;
  std::unordered_map<std::string, Guest> guests_;
  std::unordered_map<std::uint64_t, std::string> guest_by_serial_;
};

}  // namespace voran::relay
