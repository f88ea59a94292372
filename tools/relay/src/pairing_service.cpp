/*
 * Pairs guests with hosts by a session key and relays `d` frames between them, within this process
 * or across a PairingLink. Control frames enter through on_frame() under the exclusive lock and
 * change the host and guest tables, which have to stay in step. A `d` frame from a peer needs only
 * the shared lock, in route_d(), and is sent on after that lock is released. When the other end
 * sits on another relay, the tables hold its node name in place of a peer; traffic then leaves
 * through to_node() and arrives through on_link_message().
 */
#include "pairing_service.h"

#include "random_ids.h"

namespace voran::relay {
namespace {

using nlohmann::json;

const std::unordered_set<std::string_view>& known_types() {
  static const std::unordered_set<std::string_view> types = {"host", "rekey", "kick", "join", "d", "bye"};
  return types;
}

// The key may come as a string or as an unsigned number: 123456 gives "123456". JSON numbers
// cannot start with a zero, so a key like 012345 has to be sent as a string.
std::string key_of(const json& frame) {
  auto it = frame.find("key");
  if (it == frame.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
  return {};
}

Text bye_frame() {
  static const Text text = make_text(json{{"t", "bye"}});
  return text;
}

}  // namespace

// `link` may be null. Keys are then checked against this process's own table only, and no guest or
// host is ever remote.
PairingService::PairingService(const Limits& limits, PairingLink* link)
    : link_(link), guesses_(limits.guess_limit, std::chrono::seconds(limits.guess_window_seconds)) {}

// Only these two types bind a fresh connection to this service. A first frame of another known
// type, such as `d`, is refused by the router as out of order.
bool PairingService::opens_with(std::string_view type) const { return type == "host" || type == "join"; }
bool PairingService::knows(std::string_view type) const { return known_types().contains(type); }

json PairingService::error_frame(const std::string& reason) const { return json{{"t", "err"}, {"reason", reason}}; }

void PairingService::fail(const PeerPtr& peer, const std::string& reason) const { peer->send(error_frame(reason)); }

// A connection is a host, a guest or neither, never both: `host` and `join` are accepted only
// while it is neither. A refused `host` or `join` leaves no role behind, so the same connection
// may try again.
void PairingService::on_frame(const PeerPtr& peer, const json& frame, const std::string& type) {
  // Must run before the exclusive lock is taken, because route_d() locks the same mutex. A false
  // result means the sender has no role yet, and the frame falls through to the out-of-order
  // answer.
  if (type == "d" && forward(peer, frame)) return;
  std::unique_lock lock(mutex_);
  const bool is_host = hosts_.contains(peer->serial());
  const bool is_guest = guest_by_serial_.contains(peer->serial());
  if (type == "host" && !is_host && !is_guest) return host(peer, frame);
  if (type == "join" && !is_host && !is_guest) return join(peer, frame);
  if (is_host) {
    if (type == "rekey") return rekey(peer, frame);
    if (type == "kick") return kick(peer, frame);
    if (type == "bye") {
      end_host(peer->serial());
      return peer->close(1000);
    }
  }
  if (is_guest) {
    if (type == "bye") {
      drop_guest(guest_by_serial_.at(peer->serial()), true);
      return peer->close(1000);
    }
  }
  fail(peer, "Mensaje fuera de orden: " + type);
}

// Not a pure check: with a link, a false result means the key has just been claimed for `host_id`,
// so the caller has to store it or release it. The local table comes first, which spares the link
// a call for keys held here.
bool PairingService::key_taken(const std::string& key, const std::string& host_id) {
  if (host_by_key_.contains(key)) return true;
  return link_ && !link_->claim_key(key, host_id);
}

void PairingService::host(const PeerPtr& peer, const json& frame) {
  const std::string key = key_of(frame);
  if (!is_six_digits(key)) return fail(peer, "Clave de sesión no válida: deben ser 6 dígitos");
  const std::string id = "h" + std::to_string(peer->serial());
  // "en uso" tells the host page to retry: the relay may still hold its previous connection.
  if (key_taken(key, id)) return fail(peer, "La clave " + key + " está en uso");
  hosts_[peer->serial()] = Host{peer, id, key, {}};
  host_by_key_[key] = peer->serial();
  host_by_id_[id] = peer->serial();
  peer->send(json{{"t", "hosted"}, {"key", key}});
}

void PairingService::rekey(const PeerPtr& peer, const json& frame) {
  Host& host = hosts_.at(peer->serial());
  const std::string key = key_of(frame);
  if (!is_six_digits(key)) return fail(peer, "Clave de sesión no válida: deben ser 6 dígitos");
  if (key != host.key) {
    // The new key is claimed before the old one is released, so a refusal leaves the host
    // reachable under its old key.
    if (key_taken(key, host.id)) return fail(peer, "La clave " + key + " está en uso");
    host_by_key_.erase(host.key);
    if (link_) link_->release_key(host.key, host.id);
    host.key = key;
    host_by_key_[key] = peer->serial();
  }
  peer->send(json{{"t", "hosted"}, {"key", key}});
}

// Three outcomes: nullopt when the sender is neither host nor guest; an empty Route when the frame
// is already dealt with and nothing is to be sent; otherwise a Route with either `target` set (a
// peer here) or `remote` true (a node to reach over the link). `to` matters only for hosts, since
// a guest has just one host.
std::optional<PairingService::Route> PairingService::route_d(const PeerPtr& peer, const std::string* to,
                                                             bool has_d) {
  // Look up the other end under the shared lock; the caller serialises and sends after it.
  Route route;
  std::shared_lock lock(mutex_);
  if (auto host = hosts_.find(peer->serial()); host != hosts_.end()) {
    route.from_host = true;
    if (!to || !has_d) {
      // The error is sent without the lock, so a reply never holds up changes to the tables.
      lock.unlock();
      fail(peer, "Mensaje «d» incompleto");
      return Route{};
    }
    auto guest = host->second.guests.find(*to);
    // A guest that has just left: the host learns it from the "peer" frame; nothing to answer.
    if (guest == host->second.guests.end()) return Route{};
    route.guest_id = guest->first;
    if (auto* local = std::get_if<PeerPtr>(&guest->second)) {
      // Copying the PeerPtr keeps the peer object alive for the send, even if it leaves once the
      // lock is gone.
      route.target = *local;
    } else {
      route.remote = true;
      route.node = std::get<RemoteGuest>(guest->second).node;
    }
    return route;
  }
  auto id = guest_by_serial_.find(peer->serial());
  if (id == guest_by_serial_.end()) return std::nullopt;  // out of order, answered by on_frame
  if (!has_d) {
    lock.unlock();
    fail(peer, "Mensaje «d» incompleto");
    return Route{};
  }
  route.guest_id = id->second;
  const Guest& guest = guests_.at(route.guest_id);
  if (auto* serial = std::get_if<std::uint64_t>(&guest.host)) {
    auto host = hosts_.find(*serial);
    if (host == hosts_.end()) return Route{};
    route.target = host->second.peer;
  } else {
    route.remote = true;
    route.node = std::get<RemoteHost>(guest.host).node;
    route.host_id = std::get<RemoteHost>(guest.host).host_id;
  }
  return route;
}

// Joins the frame as text around `d`, which must already be valid JSON: `{"a":1}` for a guest
// becomes `{"t":"d","d":{"a":1}}`. The guest id goes in unescaped, so ids must not contain quotes,
// backslashes or control characters.
void PairingService::send_d(const Route& route, std::string_view d) {
  constexpr std::string_view kToGuest = R"({"t":"d","d":)";
  constexpr std::string_view kToHostStart = R"({"t":"d","from":")";
  constexpr std::string_view kToHostEnd = R"(","d":)";
  auto text = std::make_shared<std::string>();
  // Sized for the longer form, the one towards the host, so neither direction reallocates; the 1
  // is the closing brace.
  text->reserve(d.size() + kToHostStart.size() + route.guest_id.size() + kToHostEnd.size() + 1);
  if (route.from_host) {
    text->append(kToGuest);
  } else {
    text->append(kToHostStart).append(route.guest_id).append(kToHostEnd);
  }
  text->append(d).push_back('}');
  route.target->send(Text(std::move(text)));
}

void PairingService::send_d_remote(const Route& route, const json& d) {
  if (!link_) return;
  if (route.from_host) link_->to_node(route.node, json{{"k", "h2g"}, {"guest", route.guest_id}, {"d", d}});
  else link_->to_node(route.node, json{{"k", "g2h"}, {"host", route.host_id}, {"guest", route.guest_id}, {"d", d}});
}

bool PairingService::forward(const PeerPtr& peer, const json& frame) {
  auto to = frame.find("to");
  const std::string* to_text = to != frame.end() && to->is_string() ? &to->get_ref<const std::string&>() : nullptr;
  auto route = route_d(peer, to_text, frame.contains("d"));
  if (!route) return false;
  const json& d = frame["d"];
  // The replace handler makes dump() substitute invalid UTF-8 rather than throw.
  if (route->target) send_d(*route, d.dump(-1, ' ', false, json::error_handler_t::replace));
  else if (route->remote) send_d_remote(*route, d);
  return true;
}

// The same as forward(), from a scanned frame: the payload goes on exactly as it came.
bool PairingService::on_scanned_frame(const PeerPtr& peer, const FrameScan& scan, std::string_view type) {
  if (type != "d") return false;
  auto route = route_d(peer, scan.to ? &*scan.to : nullptr, scan.d.has_value());
  if (!route) return false;
  // A route leads somewhere only if route_d() was told that `d` is present, so scan.d holds a
  // value in both branches. The link takes JSON rather than text, hence the parse for a remote
  // end.
  if (route->target) send_d(*route, *scan.d);
  else if (route->remote) send_d_remote(*route, json::parse(*scan.d));
  return true;
}

void PairingService::kick(const PeerPtr& peer, const json& frame) {
  auto id = frame.find("id");
  if (id == frame.end() || !id->is_string()) return fail(peer, "Falta el invitado que se expulsa");
  Host& host = hosts_.at(peer->serial());
  auto guest = host.guests.find(id->get<std::string>());
  // The guest may have left while the kick was on its way; its "close" has then been reported
  // already.
  if (guest == host.guests.end()) return;
  // A copy, because the map's own key disappears with the erase below while the id is still needed
  // for the last message.
  const std::string guest_id = guest->first;
  if (auto* local = std::get_if<PeerPtr>(&guest->second)) {
    (*local)->send(bye_frame());
    (*local)->close(1000);
    // With both entries gone, the guest's later on_close() finds nothing, and the host does not
    // get a second "close".
    guests_.erase(guest_id);
    guest_by_serial_.erase((*local)->serial());
  } else if (link_) {
    link_->to_node(std::get<RemoteGuest>(guest->second).node, json{{"k", "bye"}, {"guest", guest_id}});
  }
  host.guests.erase(guest);
  peer->send(json{{"t", "peer"}, {"id", guest_id}, {"ev", "close"}});
}

void PairingService::join(const PeerPtr& peer, const json& frame) {
  // Checked before the key is looked at, so a blocked address is refused even with the right key.
  if (guesses_.blocked(peer->address()))
    return fail(peer, "Demasiados intentos con claves incorrectas. Espera un minuto y vuelve a intentarlo.");
  const std::string key = key_of(frame);
  if (!is_six_digits(key)) {
    guesses_.record_failure(peer->address());
    return fail(peer, "Clave de sesión no válida: deben ser 6 dígitos");
  }
  auto local = host_by_key_.find(key);
  if (local == host_by_key_.end()) {
    std::optional<PairingLink::Holder> holder;
    if (link_) holder = link_->key_holder(key);
    // A holder naming this very node counts as no session, since the local table, already
    // searched, has no such host. A holder implies a link, so link_ is not null here.
    if (!holder || holder->node == link_->node_id()) {
      guesses_.record_failure(peer->address());
      return fail(peer, "No hay ninguna sesión abierta con la clave " + key);
    }
    join_remote(peer, *holder, key);
    // Sent without waiting for the other relay to agree. If that relay refuses, its "bye" is
    // handled only after mutex_ is free, hence after this "joined".
    peer->send(json{{"t", "joined"}});
    return;
  }
  Host& host = hosts_.at(local->second);
  const std::string id = "g" + random_base36(9);
  // The guest refers to its host by serial and the host lists the guest by id. These three entries
  // are made together under the exclusive lock, so route_d() never sees half a pairing.
  guests_[id] = Guest{peer, host.peer->serial()};
  guest_by_serial_[peer->serial()] = id;
  host.guests[id] = peer;
  peer->send(json{{"t", "joined"}});
  host.peer->send(json{{"t", "peer"}, {"id", id}, {"ev", "open"}});
}

std::string PairingService::join_remote(const PeerPtr& peer, const PairingLink::Holder& holder,
                                        const std::string& key) {
  const std::string id = "g" + random_base36(9);
  guests_[id] = Guest{peer, RemoteHost{holder.node, holder.host_id}};
  guest_by_serial_[peer->serial()] = id;
  link_->to_node(holder.node,
                 json{{"k", "join"}, {"key", key}, {"host", holder.host_id}, {"guest", id}, {"node", link_->node_id()}});
  return id;
}

// After a "bye" or a kick the tables no longer know the serial, and this does nothing.
void PairingService::on_close(const PeerPtr& peer) {
  std::lock_guard lock(mutex_);
  if (hosts_.contains(peer->serial())) return end_host(peer->serial());
  auto guest = guest_by_serial_.find(peer->serial());
  if (guest != guest_by_serial_.end()) drop_guest(guest->second, true);
}

// Needs mutex_ held exclusively. It ends the session for the guests but does not close the host's
// own connection; on_frame() does that after a "bye".
void PairingService::end_host(std::uint64_t serial) {
  auto it = hosts_.find(serial);
  if (it == hosts_.end()) return;
  Host& host = it->second;
  // The loop leaves host.guests itself unchanged, as erasing from it would disturb the iteration;
  // it goes away with the host at the end.
  for (auto& [guest_id, where] : host.guests) {
    if (auto* local = std::get_if<PeerPtr>(&where)) {
      (*local)->send(bye_frame());
      (*local)->close(1000);
      guest_by_serial_.erase((*local)->serial());
      guests_.erase(guest_id);
    } else if (link_) {
      link_->to_node(std::get<RemoteGuest>(where).node, json{{"k", "bye"}, {"guest", guest_id}});
    }
  }
  host_by_key_.erase(host.key);
  host_by_id_.erase(host.id);
  if (link_) link_->release_key(host.key, host.id);
  // Last, because `host` refers into this entry and its key and id are used just above.
  hosts_.erase(it);
}

// Needs mutex_ held exclusively. `tell_host` is false when the host's side ended the pairing and
// has already removed the guest.
void PairingService::drop_guest(const std::string& guest_id, bool tell_host) {
  auto it = guests_.find(guest_id);
  if (it == guests_.end()) return;
  // Moved out first, since the peer and the host reference are needed after the entry is erased.
  Guest guest = std::move(it->second);
  guests_.erase(it);
  guest_by_serial_.erase(guest.peer->serial());
  if (!tell_host) return;
  if (auto* serial = std::get_if<std::uint64_t>(&guest.host)) {
    auto host = hosts_.find(*serial);
    if (host == hosts_.end()) return;
    host->second.guests.erase(guest_id);
    host->second.peer->send(json{{"t", "peer"}, {"id", guest_id}, {"ev", "close"}});
  } else if (link_) {
    const auto& remote = std::get<RemoteHost>(guest.host);
    link_->to_node(remote.node, json{{"k", "left"}, {"host", remote.host_id}, {"guest", guest_id}});
  }
}

// Returns copies of each key with the host id it was claimed under, so the caller can use them
// without the lock.
std::vector<std::pair<std::string, std::string>> PairingService::held_keys() {
  std::shared_lock lock(mutex_);
  std::vector<std::pair<std::string, std::string>> keys;
  for (auto& [serial, host] : hosts_) keys.emplace_back(host.key, host.id);
  return keys;
}

// "join", "g2h" and "left" concern a host on this relay; "h2g" and "bye" concern a guest on it.
// Messages for a guest no longer listed are dropped without an answer, "join" apart.
void PairingService::on_link_message(const json& message) {
  std::lock_guard lock(mutex_);
  const std::string kind = message.value("k", "");
  const std::string guest_id = message.value("guest", "");
  if (kind == "join" || kind == "g2h" || kind == "left") {
    auto host_it = host_by_id_.find(message.value("host", ""));
    Host* host = host_it == host_by_id_.end() ? nullptr : &hosts_.at(host_it->second);
    if (kind == "join") {
      const std::string node = message.value("node", "");
      // The key is compared again because the host may have changed it since the other relay
      // looked it up: a join sent for 111111 that arrives after a rekey to 222222 is answered with
      // "bye".
      if (!host || host->key != message.value("key", "")) {
        if (!node.empty()) link_->to_node(node, json{{"k", "bye"}, {"guest", guest_id}});
        return;
      }
      host->guests[guest_id] = RemoteGuest{node};
      host->peer->send(json{{"t", "peer"}, {"id", guest_id}, {"ev", "open"}});
    } else if (host && host->guests.contains(guest_id)) {
      if (kind == "g2h") {
        host->peer->send(json{{"t", "d"}, {"from", guest_id}, {"d", message.value("d", json())}});
      } else {
        host->guests.erase(guest_id);
        host->peer->send(json{{"t", "peer"}, {"id", guest_id}, {"ev", "close"}});
      }
    }
    return;
  }
  auto guest = guests_.find(guest_id);
  // A guest whose host is on this relay is not driven over the link, so messages naming one are
  // ignored.
  if (guest == guests_.end() || !std::holds_alternative<RemoteHost>(guest->second.host)) return;
  if (kind == "h2g") {
    guest->second.peer->send(json{{"t", "d"}, {"d", message.value("d", json())}});
  } else if (kind == "bye") {
    guest->second.peer->send(bye_frame());
    guest->second.peer->close(1000);
    // Comes last because it erases the entry `guest` points to. The host's relay sent this "bye",
    // so it is not told again.
    drop_guest(guest_id, false);
  }
}

}  // namespace voran::relay
