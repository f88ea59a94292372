// What the services see of one client connection. Every method may be called from any thread:
// the connection carries the work over to its own strand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "frame_scan.h"

namespace voran::relay {

using Text = std::shared_ptr<const std::string>;

inline Text make_text(const nlohmann::json& frame) {
  return std::make_shared<const std::string>(frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

class FrameService;

class Peer {
 public:
  virtual ~Peer() = default;
  // Queues one text frame.
  virtual void send(Text text) = 0;
  void send(const nlohmann::json& frame) { send(make_text(frame)); }
  // Sends what is queued, then closes with a normal close (policy != 0: that close code).
  virtual void close(std::uint16_t code = 1000) = 0;
  // Unique for the life of the process; the services key their records by it.
  virtual std::uint64_t serial() const = 0;
  // The client's IP address, for throttling guesses.
  virtual const std::string& address() const = 0;
};

using PeerPtr = std::shared_ptr<Peer>;

// A family of frames ("host"/"join"/"d"… or "rm.*"). The first frame of a connection picks the
// service; every later frame of that connection goes to the same service.
class FrameService {
 public:
  virtual ~FrameService() = default;
  virtual bool opens_with(std::string_view type) const = 0;
  virtual bool knows(std::string_view type) const = 0;
  // Called on the connection's strand, one frame at a time per connection.
  virtual void on_frame(const PeerPtr& peer, const nlohmann::json& frame, const std::string& type) = 0;
  // Whether a connection bound here may hand over well-formed frames unbuilt (see frame_scan.h).
  virtual bool takes_scanned_frames() const { return false; }
  // A well-formed frame of `type` seen only by scan_frame; false sends it down the full path.
  virtual bool on_scanned_frame(const PeerPtr&, const FrameScan&, std::string_view) { return false; }
  virtual void on_close(const PeerPtr& peer) = 0;
  // The error frame of this family for a refused frame.
  virtual nlohmann::json error_frame(const std::string& reason) const = 0;
};

}  // namespace voran::relay
