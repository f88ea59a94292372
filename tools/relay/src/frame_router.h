// Parses each text frame once and hands it to the service of its family. Frames that are not
// JSON objects, of unknown type or out of order are refused with an error frame; the connection
// stays open (its pacing already limits how fast anyone can send rubbish).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peer.h"

namespace voran::relay {

class FrameRouter {
 public:
  void add(std::shared_ptr<FrameService> service) { services_.push_back(std::move(service)); }

  // `bound` is the connection's service slot (null until the first frame of a family arrives).
  void on_text(const PeerPtr& peer, std::string_view text, FrameService*& bound) const;
  void on_binary(const PeerPtr& peer, FrameService* bound) const;
  void on_close(const PeerPtr& peer, FrameService* bound) const;

 private:
  void dispatch(FrameService& service, const PeerPtr& peer, const nlohmann::json& frame,
                const std::string& type) const;
  void refuse(const PeerPtr& peer, FrameService* bound, const std::string& reason) const;

  std::vector<std::shared_ptr<FrameService>> services_;
};

}  // namespace voran::relay
