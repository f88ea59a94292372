#include "frame_router.h"

namespace voran::relay {

void FrameRouter::on_text(const PeerPtr& peer, std::string_view text, FrameService*& bound) const {
  // The busiest frames (`d` between paired peers) skip building the frame; anything the scan
  // does not settle takes the full path below, errors included.
  if (bound && bound->takes_scanned_frames()) {
    const FrameScan scan = scan_frame(text);
    if (scan.valid && scan.type && bound->knows(*scan.type) && bound->on_scanned_frame(peer, scan, *scan.type))
      return;
  }
  nlohmann::json frame = nlohmann::json::parse(text, nullptr, false);
  if (frame.is_discarded() || !frame.is_object()) return refuse(peer, bound, "Mensaje no válido: se esperaba un objeto JSON");
  auto type_it = frame.find("t");
  if (type_it == frame.end() || !type_it->is_string()) return refuse(peer, bound, "Mensaje sin tipo");
  const std::string type = type_it->get<std::string>();
  // Keep-alive from the pages: answered whatever the family.
  if (type == "ping") return peer->send(nlohmann::json{{"t", "pong"}});
  if (bound) {
    if (bound->knows(type)) return dispatch(*bound, peer, frame, type);
    for (const auto& service : services_)
      if (service->knows(type)) return refuse(peer, bound, "Mensaje fuera de orden: " + type);
    return refuse(peer, bound, "Tipo de mensaje desconocido: " + type);
  }
  for (const auto& service : services_) {
    if (service->opens_with(type)) {
      bound = service.get();
      return dispatch(*service, peer, frame, type);
    }
  }
  for (const auto& service : services_)
    if (service->knows(type)) return refuse(peer, service.get(), "Mensaje fuera de orden: " + type);
  refuse(peer, nullptr, "Tipo de mensaje desconocido: " + type);
}

// A member of an unexpected JSON type deep in a frame must cost that frame only, never the process.
void FrameRouter::dispatch(FrameService& service, const PeerPtr& peer, const nlohmann::json& frame,
                           const std::string& type) const {
  try {
    service.on_frame(peer, frame, type);
  } catch (const nlohmann::json::exception&) {
    peer->send(service.error_frame("Mensaje no válido: " + type));
  }
}

void FrameRouter::on_binary(const PeerPtr& peer, FrameService* bound) const {
  refuse(peer, bound, "Solo se aceptan mensajes de texto JSON");
}

void FrameRouter::on_close(const PeerPtr& peer, FrameService* bound) const {
  if (bound) bound->on_close(peer);
}

void FrameRouter::refuse(const PeerPtr& peer, FrameService* bound, const std::string& reason) const {
  if (bound) return peer->send(bound->error_frame(reason));
  peer->send(nlohmann::json{{"t", "err"}, {"reason", reason}});
}

}  // namespace voran::relay
