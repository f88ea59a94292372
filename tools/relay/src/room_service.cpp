/*
 * Runs the shared rooms. A connection becomes a Member through join or enter, asks to go live and
 * then sends operations, which are checked, queued in pending_ and stored in batches by one writer
 * thread. finish_op acknowledges each, and deliver_new_ops passes it on; a member's sent number
 * marks how far it has got. mutex_ guards members, rooms and queue, and is released while the
 * writer stores a batch. Relays tell each other about presence and new numbers through the link,
 * and a poll every second picks up changes other processes made in the store.
 */
#include "room_service.h"

#include <algorithm>

#include "byte_codecs.h"
#include "random_ids.h"

namespace voran::relay {
namespace {

using nlohmann::json;

constexpr std::size_t kChunkBytes = 192 * 1024;   // 256 KiB once in base64url
constexpr std::size_t kCatchUpBatchBytes = 512 * 1024;
constexpr std::size_t kMaxPendingOperations = 4;  // piecewise operations open at once per connection
// With 1000 operations waiting, the writer stores 512 and then 488.
constexpr std::size_t kMaxOpsPerCommit = 512;
// Operations waiting for the writer; past this, senders wait (as they did for their own commit).
constexpr std::size_t kMaxWaitingOps = 8192;

const std::set<std::string_view>& known_types() {
  static const std::set<std::string_view> types = {"rm.join", "rm.enter", "rm.pget", "rm.live",
                                                   "rm.op",   "rm.opx",   "rm.eph",  "rm.leave"};
  return types;
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A text of blanks alone gives an empty string, which is how join notices a name made of spaces.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Counts the bytes that do not continue a UTF-8 character, so "ñ", two bytes long, counts as one.
// The limit on names is thus in characters, not bytes.
std::size_t code_points(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A missing field, a wrong type and a value over max bytes all come back empty, so callers need a
// single test. Long values are dropped, not cut.
std::string text_field(const json& frame, const char* name, std::size_t max = 200) {
  auto it = frame.find(name);
  if (it == frame.end() || !it->is_string()) return {};
  std::string value = it->get<std::string>();
  return value.size() > max ? std::string() : value;
}

// The stored operation is already JSON text and is spliced in without parsing it again. op.op must
// therefore be one complete JSON value.
Text op_frame(const StoredOp& op) {
  return std::make_shared<const std::string>(R"({"t":"rm.op","op":)" + op.op + R"(,"s":)" + std::to_string(op.s) + "}");
}

json rm_err(const std::string& reason) { return json{{"t", "rm.err"}, {"reason", reason}}; }
json rm_rej(const std::string& msg) { return json{{"t", "rm.rej"}, {"msg", msg}}; }

bool starts_with_any(const std::string& key, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return key.starts_with(p); });
}

// Designers edit sprites and menus: objects, object order, menus and the global list.
bool designer_entity(const json& key) {
  if (!key.is_string()) return false;
  const std::string k = key.get<std::string>();
  // The prefixes include the colon, so "O:" does not also let through other keys that merely begin
  // with O.
  return k == "K:globals" || starts_with_any(k, {"O:", "OR:", "M:"});
}

}  // namespace

bool role_may_edit(const std::string& role) {
  return role == "owner" || role == "admin" || role == "programmer" || role == "designer";
}

// Decides by the operation's kind and, for designers, by the entities it touches. A role that is
// not listed, such as guest, is refused.
bool role_allows_op(const std::string& role, const json& op) {
  if (!op.is_object() || !op.contains("k") || !op["k"].is_string()) return false;
  const std::string k = op["k"];
  if (role == "owner" || role == "admin" || role == "programmer") return true;
  const std::string del_kind = op.value("kind", "");
  if (role == "designer") {
    if (k == "anim" || k == "claims" || k == "reqs") return true;
    if (k == "del") return del_kind == "anim";
    if (k != "ents") return false;
    // Both lists are optional, but one entity outside the designer's reach refuses the whole
    // operation, because operations are stored whole. Items may be plain keys or objects with a
    // key; an object without one becomes null and is refused.
    for (const char* list : {"up", "del"}) {
      auto it = op.find(list);
      if (it == op.end()) continue;
      if (!it->is_array()) return false;
      for (const auto& item : *it)
        if (!designer_entity(item.is_object() ? item.value("key", json()) : item)) return false;
    }
    return true;
  }
  if (role == "audio") return k == "snd" || k == "tracks" || k == "claims" || k == "reqs" || (k == "del" && del_kind == "snd");
  return false;
}

std::expected<std::shared_ptr<RoomService>, std::string> RoomService::open(const Options& options,
                                                                           boost::asio::io_context& io,
                                                                           RoomLink* link) {
  auto store = RoomStore::open(options.data_dir);
  if (!store) return std::unexpected(store.error());
  return std::make_shared<RoomService>(options, io, std::move(*store), link);
}

RoomService::RoomService(const Options& options, boost::asio::io_context& io, std::unique_ptr<RoomStore> store,
                         RoomLink* link)
    : options_(options),
      io_(io),
      store_(std::move(store)),
      link_(link),
      guesses_(options.limits.guess_limit, std::chrono::seconds(options.limits.guess_window_seconds)),
      poll_timer_(io) {}

// The writer thread must be joined before its std::thread is destroyed, or the program would
// terminate. A second stop after an explicit one finds nothing left to join.
RoomService::~RoomService() { stop(); }

bool RoomService::opens_with(std::string_view type) const { return type == "rm.join" || type == "rm.enter"; }
bool RoomService::knows(std::string_view type) const { return known_types().contains(type); }
json RoomService::error_frame(const std::string& reason) const { return rm_err(reason); }

// Apart from rm.pget, the lock taken here is held for the whole frame and the handlers rely on it.
// Those that may have to wait for the queue receive it as an argument.
void RoomService::on_frame(const PeerPtr& peer, const json& frame, const std::string& type) {
  if (type == "rm.pget") {
    // The project is read and sent outside the lock: it may be large.
    std::string room;
    {
      std::lock_guard lock(mutex_);
      auto it = members_.find(peer->serial());
      if (it == members_.end()) return peer->send(rm_err("Primero entra a una sala"));
      if (it->second.role == "guest") return peer->send(rm_err("Tu rol en la sala es Invitado: pide al propietario que te asigne un rol"));
      room = it->second.room;
    }
    auto project = store_->project(room);
    if (!project) return peer->send(rm_err("La sala todavía no tiene proyecto"));
    // Rounds up, and an empty project still counts as one chunk. 400 KiB gives 3 chunks: 192, 192
    // and 16 KiB.
    const std::size_t n = std::max<std::size_t>(1, (project->data.size() + kChunkBytes - 1) / kChunkBytes);
    peer->send(json{{"t", "rm.pmeta"}, {"n", n}, {"sha", project->sha}, {"enc", project->enc}, {"rev", project->rev}});
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view slice = std::string_view(project->data).substr(i * kChunkBytes, kChunkBytes);
      peer->send(json{{"t", "rm.pchunk"}, {"i", i}, {"d", base64url_encode(slice)}});
    }
    return peer->send(json{{"t", "rm.pdone"}});
  }
  std::unique_lock lock(mutex_);
  auto it = members_.find(peer->serial());
  if (type == "rm.join" || type == "rm.enter") {
    if (it != members_.end()) return peer->send(rm_err("Ya estás dentro de una sala"));
    return type == "rm.join" ? join(peer, frame) : enter(peer, frame);
  }
  if (it == members_.end()) return peer->send(rm_err("Primero entra a una sala"));
  Member& member = it->second;
  if (type == "rm.live") return go_live(member, frame);
  if (type == "rm.op") {
    auto op = frame.find("op");
    if (op == frame.end()) return peer->send(rm_rej("Operación no válida"));
    return receive_op(member, *op, lock);
  }
  if (type == "rm.opx") return receive_piece(member, frame, lock);
  if (type == "rm.eph") return ephemeral(member, frame);
  if (type == "rm.leave") {
    // Leaves at once instead of waiting for the socket to close. The later on_close finds no
    // record and does nothing.
    leave(peer->serial());
    return peer->close(1000);
  }
}

void RoomService::join(const PeerPtr& peer, const json& frame) {
  // Tested before the code is looked up, so a blocked address gets the same answer for a right
  // code as for a wrong one.
  if (guesses_.blocked(peer->address()))
    return peer->send(rm_err("Demasiados intentos con códigos incorrectos. Espera un minuto y vuelve a intentarlo."));
  std::string code;
  // Keeps the digits only, so "123 456" and "123-456" are both accepted.
  for (char c : text_field(frame, "code", 64))
    if (c >= '0' && c <= '9') code.push_back(c);
  if (code.size() != 6) return peer->send(rm_err("Escribe el código de 6 dígitos de la sala"));
  const std::string name = trimmed(text_field(frame, "name", 1000));
  if (name.empty()) {
    json err = rm_err("Escribe tu nombre");
    err["ctx"] = {{"field", "name"}};
    return peer->send(err);
  }
  if (code_points(name) > 40) {
    json err = rm_err("Tu nombre puede tener como máximo 40 caracteres");
    err["ctx"] = {{"field", "name"}};
    return peer->send(err);
  }
  auto room = store_->room_by_code(code);
  if (!room) {
    // Only a well-formed code that matches no room counts against the address; typing mistakes
    // caught above do not.
    guesses_.record_failure(peer->address());
    return peer->send(rm_err("No hay ninguna sala con el código " + code));
  }
  if (room->state == "closed") return peer->send(rm_err("La sala está cerrada"));
  if (room->state == "paused") return peer->send(rm_err("La sala está en pausa"));
  // The token goes to the store with the new member and back to the client in rm.joined.
  // Presenting it to enter later replaces typing the code.
  const std::string token = random_hex(32);
  auto member = store_->add_member(room->id, name, room->default_role, text_field(frame, "did", 64), token);
  if (!member) return peer->send(rm_err("No se pudo entrar a la sala. Inténtalo de nuevo."));
  admit(peer, *room, *member, token, frame);
}

// Returns a known member to its room by the saved token. Only a wrong or empty token counts as a
// failed guess. The room's state is not tested here: a paused room can be entered, and receive_op
// refuses the changes.
void RoomService::enter(const PeerPtr& peer, const json& frame) {
  if (guesses_.blocked(peer->address()))
    return peer->send(rm_err("Demasiados intentos con códigos incorrectos. Espera un minuto y vuelve a intentarlo."));
  const std::string room_id = text_field(frame, "room", 64);
  const std::string member_id = text_field(frame, "member", 64);
  const std::string token = text_field(frame, "token", 256);
  auto room = store_->room(room_id);
  if (!room) {
    json err = rm_err("La sala ya no existe");
    err["gone"] = true;
    return peer->send(err);
  }
  auto member = store_->member(room_id, member_id);
  if (!member) {
    // The saved entry can never work again: `gone` lets the page forget it.
    json err = rm_err("Ya no eres miembro de esta sala");
    err["gone"] = true;
    return peer->send(err);
  }
  if (token.empty() || !store_->token_matches(room_id, member_id, token)) {
    guesses_.record_failure(peer->address());
    return peer->send(rm_err("El acceso guardado a la sala ya no es válido: entra de nuevo con el código"));
  }
  admit(peer, *room, *member, token, frame);
}

// Replaces what came from the store and leaves the connected members and remote presence alone, so
// it also serves to refresh a room in use. False means the room no longer exists, and nothing has
// been changed. A project_rev of 0 stands for no project.
bool RoomService::load_room(LiveRoom& room, const std::string& room_id) {
  auto record = store_->room(room_id);
  if (!record) return false;
  room.record = *record;
  room.roster = store_->members(room_id);
  auto project = store_->project(room_id, false);
  room.project_rev = project ? project->rev : 0;
  room.project = project ? json{{"name", project->name}} : json(nullptr);
  return true;
}

void RoomService::admit(const PeerPtr& peer, const RoomRecord& record, const MemberRecord& member,
                        const std::string& token, const json& frame) {
  // Finds the room or makes an empty one, which is then loaded. A room already in memory is loaded
  // again when its roster lacks this member, as after a first join.
  auto [room_it, created] = rooms_.try_emplace(record.id);
  LiveRoom& room = room_it->second;
  if (created || !std::any_of(room.roster.begin(), room.roster.end(), [&](auto& m) { return m.id == member.id; }))
    load_room(room, record.id);
  // Other relays answer hello with their presence, so the room is watched before hello goes out;
  // otherwise their answers could be missed.
  if (created && link_) {
    link_->watch_room(record.id);
    link_->to_room(record.id, json{{"k", "hello"}, {"node", link_->node_id()}});
  }
  // A new member is not live and has been sent nothing. Operations reach it only after go_live.
  Member entry{peer, record.id, member.id, member.name, member.role,
               text_field(frame, "dev", 20), text_field(frame, "os", 20), false, 0, {}};
  members_.emplace(peer->serial(), std::move(entry));
  room.members.insert(peer->serial());
  peer->send(json{{"t", "rm.joined"}, {"room", record.id}, {"member", member.id}, {"token", token}, {"name", record.name}});
  broadcast_state(room);
  publish_presence(record.id, room);
}

// Brings a member up to date and then marks it as receiving. Without since it starts from the
// project's base_seq. With base 100 and seq 130, since 120 gets 121 to 130, while 90 and 140 get
// rm.resnap.
void RoomService::go_live(Member& member, const json& frame) {
  if (member.role == "guest")
    return member.peer->send(rm_err("Tu rol en la sala es Invitado: pide al propietario que te asigne un rol"));
  LiveRoom& room = rooms_.at(member.room);
  auto project = store_->project(member.room, false);
  const std::int64_t base = project ? project->base_seq : 0;
  // Another process may have stored operations that this relay has not heard of yet. max keeps the
  // number from going back.
  if (auto fresh = store_->room(member.room)) room.record.seq = std::max(room.record.seq, fresh->seq);
  std::int64_t from = base;
  auto since = frame.find("since");
  if (since != frame.end() && since->is_number_integer()) {
    from = since->get<std::int64_t>();
    // Operations before the current project, or numbers the room never gave: only a reload helps.
    if (from < base || from > room.record.seq) return member.peer->send(json{{"t", "rm.resnap"}});
  }
  if (room.record.seq - from > static_cast<std::int64_t>(options_.limits.max_catchup_ops))
    return member.peer->send(json{{"t", "rm.resnap"}});
  const bool was_live = member.live;
  member.live = true;
  // catch_up reads on from this number. The lock is held until rm.liveok has been queued, so no
  // new operation can slip in between.
  member.sent = from;
  catch_up(member, room.record.seq);
  member.peer->send(json{{"t", "rm.liveok"}, {"seq", member.sent}, {"list", live_list(room)}});
  if (!was_live) {
    broadcast_live_presence(room);
    publish_presence(member.room, room);
  }
}

// Sends the stored operations after member.sent, reading up to 1000 at a time and packing them
// into rm.ops frames. Each page is sent whole, so sent may end beyond until; it may also end below
// it if the store has no more.
void RoomService::catch_up(Member& member, std::int64_t until) {
  while (member.sent < until) {
    auto ops = store_->ops_after(member.room, member.sent, 1000);
    if (ops.empty()) break;
    std::string batch;
    auto flush = [&] {
      if (batch.empty()) return;
      member.peer->send(std::make_shared<const std::string>(R"({"t":"rm.ops","list":[)" + batch + "]}"));
      batch.clear();
    };
    for (const auto& op : ops) {
      if (!batch.empty()) batch += ',';
      batch += R"({"op":)" + op.op + R"(,"s":)" + std::to_string(op.s) + "}";
      member.sent = op.s;
      // Tested after adding, so a frame can pass the limit by one operation and a single large
      // operation still goes out.
      if (batch.size() >= kCatchUpBatchBytes) flush();
    }
    flush();
  }
}

// Checks an operation and queues it. Success is not answered here: rm.ack or a refusal by the
// store comes later, from finish_op on the writer thread.
void RoomService::receive_op(Member& member, const json& op, std::unique_lock<std::mutex>& lock) {
  if (!op.is_object() || !op.contains("k") || !op["k"].is_string())
    return member.peer->send(rm_rej("Operación no válida"));
  LiveRoom& room = rooms_.at(member.room);
  if (room.record.state != "active") return member.peer->send(rm_rej("La sala no está activa: tu cambio no se guardó"));
  if (!role_allows_op(member.role, op))
    return member.peer->send(rm_rej("Tu rol en la sala no puede hacer ese cambio"));
  // Everything the writer needs is copied out of the member. Invalid UTF-8 is replaced, because
  // dump would otherwise throw.
  PendingOp pending{member.peer, member.room, member.id, op.dump(-1, ' ', false, json::error_handler_t::replace)};
  // `member` may be gone once we have waited.
  pending_room_.wait(lock, [&] { return pending_.size() < kMaxWaitingOps || stopped_; });
  // The wait above releases mutex_, which the writer needs to make room. It also ends on stop, and
  // then the operation is refused instead of queued.
  if (stopped_) return pending.peer->send(rm_rej("No se pudo guardar el cambio en la sala"));
  pending_.push_back(std::move(pending));
  // The writer sleeps only on an empty queue, so only the first operation has to wake it.
  if (pending_.size() == 1) writer_wake_.notify_one();
}

// Body of the writer thread. It ends only when the queue is empty, so operations already accepted
// when stop is called are still stored.
void RoomService::write_ops() {
  std::unique_lock lock(mutex_);
  for (;;) {
    writer_wake_.wait(lock, [&] { return stopped_ || !pending_.empty(); });
    if (pending_.empty()) return;
    std::vector<PendingOp> batch;
    const std::size_t n = std::min(pending_.size(), kMaxOpsPerCommit);
    batch.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      batch.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    // Up to 512 places are free now, so all waiting senders are woken and test again.
    pending_room_.notify_all();
    // Storing happens without the lock, so frames are still handled meanwhile. What they queue
    // forms the next batch.
    lock.unlock();
    std::vector<RoomStore::NewOp> ops;
    ops.reserve(batch.size());
    for (const auto& op : batch) ops.push_back(RoomStore::NewOp{op.room, op.member, op.text});
    const auto stored = store_->append_ops(ops);
    lock.lock();
    // Other relays learn of the new operations once per room and commit.
    std::map<std::string, std::int64_t> last_by_room;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      // Results are matched by position, so ops must keep the order and length of batch.
      finish_op(batch[i], stored[i]);
      // A later operation of the same room overwrites the earlier one, which leaves the last
      // number of this batch.
      if (stored[i]) last_by_room[batch[i].room] = *stored[i];
    }
    if (link_)
      for (const auto& [room, s] : last_by_room) link_->to_room(room, json{{"k", "op"}, {"s", s}, {"node", link_->node_id()}});
  }
}

// Answers the sender and passes a stored operation on. The caller holds mutex_. The sender is
// looked up again by serial because it may have left, or never gone live, since it queued the
// operation.
void RoomService::finish_op(const PendingOp& op, const std::expected<std::int64_t, std::string>& stored) {
  if (!stored) return op.peer->send(rm_rej(stored.error()));
  const std::int64_t s = *stored;
  // Everyone has left the room meanwhile: the operation is stored; only the ack is left to send.
  if (auto room_it = rooms_.find(op.room); room_it != rooms_.end()) {
    LiveRoom& room = room_it->second;
    room.record.seq = std::max(room.record.seq, s);
    // Ops of others that came before ours go out first; our own is only acknowledged.
    auto sender = members_.find(op.peer->serial());
    if (sender != members_.end() && sender->second.live && sender->second.room == op.room) {
      Member& member = sender->second;
      if (member.sent < s - 1) catch_up(member, s - 1);
      // Moving sent up to s makes deliver_new_ops skip the sender for its own operation. max is
      // needed because catch_up may already have gone past s.
      member.sent = std::max(member.sent, s);
    }
    const StoredOp fresh{s, op.text};
    deliver_new_ops(room, op.room, &fresh);
  }
  op.peer->send(json{{"t", "rm.ack"}, {"s", s}});
}

// Sends each live member the operations after its own sent number, with one read for all of them.
// With seq 12 and members at 12, 11 and 9, operations 10 to 12 are fetched; the second member gets
// 12 and the third all three.
void RoomService::deliver_new_ops(LiveRoom& room, const std::string& room_id, const StoredOp* fresh) {
  std::int64_t low = room.record.seq;
  for (std::uint64_t serial : room.members) {
    const Member& m = members_.at(serial);
    if (m.live) low = std::min(low, m.sent);
  }
  if (low >= room.record.seq) return;
  std::vector<StoredOp> ops;
  // In the usual case everyone lacks at most the operation just stored, and its text is at hand. A
  // wider gap has to be read from the store.
  if (fresh && fresh->s == room.record.seq && low == fresh->s - 1) ops.push_back(*fresh);
  else ops = store_->ops_after(room_id, low, options_.limits.max_catchup_ops);
  // Each frame is built once and shared by its receivers.
  std::vector<Text> frames;
  frames.reserve(ops.size());
  for (const auto& op : ops) frames.push_back(op_frame(op));
  for (std::uint64_t serial : room.members) {
    Member& m = members_.at(serial);
    if (!m.live) continue;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].s <= m.sent) continue;
      m.peer->send(frames[i]);
      m.sent = ops[i].s;
    }
  }
}

// Joins an operation sent in parts and hands the result to receive_op. Parts must come strictly in
// order with the same n: 0, 1, 2 completes three parts, while 0, 2 drops the whole operation.
void RoomService::receive_piece(Member& member, const json& frame, std::unique_lock<std::mutex>& lock) {
  expire_pieces(member);
  const std::string id = text_field(frame, "id", 32);
  auto i = frame.find("i");
  auto n = frame.find("n");
  auto d = frame.find("d");
  if (id.empty() || i == frame.end() || !i->is_number_unsigned() || n == frame.end() || !n->is_number_unsigned() ||
      d == frame.end() || !d->is_string())
    return member.peer->send(rm_rej("Parte de operación no válida"));
  const std::size_t index = i->get<std::size_t>();
  const std::size_t count = n->get<std::size_t>();
  auto pending = member.pieces.find(id);
  if (pending == member.pieces.end()) {
    if (index != 0 || count == 0 || count > options_.limits.max_op_pieces)
      return member.peer->send(rm_rej("Las partes de la operación no llegaron en orden"));
    // Roles that can change nothing are stopped before any text is kept. What the operation really
    // touches is checked in receive_op, once it can be parsed.
    if (!role_may_edit(member.role) && member.role != "audio")
      return member.peer->send(rm_rej("Tu rol en la sala no puede hacer ese cambio"));
    if (member.pieces.size() >= kMaxPendingOperations)
      return member.peer->send(rm_rej("Demasiadas operaciones a medias"));
    pending = member.pieces.emplace(id, Pieces{count, 0, {}, std::chrono::steady_clock::now()}).first;
  }
  Pieces& pieces = pending->second;
  if (count != pieces.n || index != pieces.next) {
    member.pieces.erase(pending);
    return member.peer->send(rm_rej("Las partes de la operación no llegaron en orden"));
  }
  const auto& piece = d->get_ref<const std::string&>();
  // Checked before appending, so the joined text does not grow past max_op_bytes.
  if (pieces.text.size() + piece.size() > options_.limits.max_op_bytes) {
    member.pieces.erase(pending);
    return member.peer->send(rm_rej("La operación es demasiado grande"));
  }
  pieces.text += piece;
  if (++pieces.next < pieces.n) return;
  json op = json::parse(pieces.text, nullptr, false);
  // pieces must not be used after this. The entry is erased before receive_op, which may wait with
  // the lock released, long enough for the member itself to go.
  member.pieces.erase(pending);
  if (op.is_discarded()) return member.peer->send(rm_rej("Operación no válida"));
  receive_op(member, op, lock);
}

// The time runs from the first part, not the latest one. It is called for each new part and by the
// poll, so a client that falls silent is told too.
void RoomService::expire_pieces(Member& member) {
  const auto limit = std::chrono::seconds(options_.limits.op_piece_timeout_seconds);
  const auto now = std::chrono::steady_clock::now();
  for (auto it = member.pieces.begin(); it != member.pieces.end();) {
    if (now - it->second.started < limit) {
      ++it;
      continue;
    }
    member.peer->send(rm_rej("La operación no llegó completa: tu cambio no se guardó"));
    it = member.pieces.erase(it);
  }
}

// Passes a message on to the others in the room without storing it. Members who are not live
// receive it as well.
void RoomService::ephemeral(Member& member, const json& frame) {
  auto m = frame.find("m");
  if (m == frame.end()) return member.peer->send(rm_err("Mensaje efímero vacío"));
  json message = *m;
  if (message.is_object()) {
    // The relay says who sent it: a page cannot speak for another member.
    message["by"] = member.id;
    message["name"] = member.name;
    if (message.value("t", "") == "pin" && message.value("a", "") == "add" && message.contains("pin") &&
        message["pin"].is_object()) {
      // For a new pin the author, time and age are set here too, replacing whatever the page sent.
      message["pin"]["by"] = member.id;
      message["pin"]["name"] = member.name;
      message["pin"]["t"] = now_ms();
      message["pin"]["age"] = 0;
    }
  }
  Text text = make_text(json{{"t", "rm.eph"}, {"m", message}});
  LiveRoom& room = rooms_.at(member.room);
  for (std::uint64_t serial : room.members)
    if (serial != member.peer->serial()) members_.at(serial).peer->send(text);
  // The message already carries its sender, so the other relays forward it unchanged.
  if (link_) link_->to_room(member.room, json{{"k", "eph"}, {"m", message}, {"node", link_->node_id()}});
}

void RoomService::on_close(const PeerPtr& peer) {
  std::lock_guard lock(mutex_);
  leave(peer->serial());
}

// Removes a connection and tells those who remain. A serial without a record, such as a connection
// that never entered a room, is ignored.
void RoomService::leave(std::uint64_t serial) {
  auto it = members_.find(serial);
  if (it == members_.end()) return;
  const std::string room_id = it->second.room;
  const bool was_live = it->second.live;
  members_.erase(it);
  auto room_it = rooms_.find(room_id);
  if (room_it == rooms_.end()) return;
  LiveRoom& room = room_it->second;
  // Must come before the presence is built, which looks up each serial in members_ and would throw
  // for the one just erased.
  room.members.erase(serial);
  // Sent even when the room is now empty: the empty online list makes other relays forget this
  // one.
  publish_presence(room_id, room);
  if (room.members.empty()) {
    if (link_) link_->unwatch_room(room_id);
    // Only the copy in memory goes. The next admit loads the room again.
    rooms_.erase(room_it);
    return;
  }
  broadcast_state(room);
  if (was_live) broadcast_live_presence(room);
}

// Builds the room as one member sees it. Online ids form a set joined with those of other relays,
// so a member with two connections appears once. The "you" part differs per receiver, which is why
// broadcast_state builds a frame for each.
json RoomService::state_of(const LiveRoom& room, const Member& member) const {
  std::set<std::string> online;
  for (std::uint64_t serial : room.members) online.insert(members_.at(serial).id);
  for (const auto& [node, remote] : room.remote) online.insert(remote.online.begin(), remote.online.end());
  json members = json::array();
  for (const auto& m : room.roster)
    members.push_back({{"id", m.id}, {"name", m.name}, {"role", m.role}, {"online", online.contains(m.id)}, {"idx", m.idx}});
  return json{{"t", "rm.state"},
              {"room",
               {{"name", room.record.name},
                {"state", room.record.state},
                {"project", room.project},
                {"you", {{"id", member.id}, {"role", member.role}}},
                {"members", members}}}};
}

void RoomService::broadcast_state(LiveRoom& room) {
  for (std::uint64_t serial : room.members) {
    Member& m = members_.at(serial);
    m.peer->send(state_of(room, m));
  }
}

// Lists only the live members connected here. publish_presence sends this list and not live_list,
// because each relay adds the lists of the others itself and would otherwise show members twice.
json RoomService::local_live_list(const LiveRoom& room) const {
  json list = json::array();
  for (std::uint64_t serial : room.members) {
    const Member& m = members_.at(serial);
    if (m.live) list.push_back({{"id", m.id}, {"name", m.name}, {"role", m.role}, {"dev", m.dev}, {"os", m.os}});
  }
  return list;
}

json RoomService::live_list(const LiveRoom& room) const {
  json list = local_live_list(room);
  for (const auto& [node, remote] : room.remote)
    for (const auto& item : remote.list) list.push_back(item);
  return list;
}

void RoomService::broadcast_live_presence(LiveRoom& room) {
  Text text = make_text(json{{"t", "rm.lp"}, {"list", live_list(room)}});
  for (std::uint64_t serial : room.members) {
    Member& m = members_.at(serial);
    if (m.live) m.peer->send(text);
  }
}

// Sends the full picture of this relay, not a change, so each message simply replaces the one
// before.
void RoomService::publish_presence(const std::string& room_id, const LiveRoom& room) {
  if (!link_) return;
  json online = json::array();
  for (std::uint64_t serial : room.members) online.push_back(members_.at(serial).id);
  link_->to_room(room_id, json{{"k", "presence"}, {"node", link_->node_id()}, {"online", online},
                               {"list", local_live_list(room)}});
}

void RoomService::on_link_message(const std::string& room_id, const json& message) {
  std::lock_guard lock(mutex_);
  // A message from this relay was already applied here when it was sent, so it is dropped.
  if (!link_ || message.value("node", "") == link_->node_id()) return;
  auto it = rooms_.find(room_id);
  if (it == rooms_.end()) return;
  LiveRoom& room = it->second;
  const std::string kind = message.value("k", "");
  if (kind == "op") {
    // The message brings only the number. The operations are read from the store, so this works
    // between relays that share the data.
    room.record.seq = std::max(room.record.seq, message.value("s", std::int64_t{0}));
    deliver_new_ops(room, room_id);
  } else if (kind == "eph") {
    Text text = make_text(json{{"t", "rm.eph"}, {"m", message.value("m", json())}});
    for (std::uint64_t serial : room.members) members_.at(serial).peer->send(text);
  } else if (kind == "hello") {
    publish_presence(room_id, room);
  } else if (kind == "presence") {
    const std::string node = message.value("node", "");
    RemotePresence presence{node, message.value("list", json::array()), {}};
    for (const auto& id : message.value("online", json::array()))
      if (id.is_string()) presence.online.insert(id.get<std::string>());
    // An empty list means that relay has no one left in the room.
    if (presence.online.empty()) room.remote.erase(node);
    else room.remote[node] = std::move(presence);
    // A member who entered on another relay is not in our roster yet.
    room.roster = store_->members(room_id);
    broadcast_state(room);
    broadcast_live_presence(room);
  }
}

void RoomService::start() {
  // Noted before the first poll, so a change made from now on shows up as a different version.
  data_version_ = store_->data_version();
  schedule_poll();
  writer_ = std::thread([this] { write_ops(); });
}

void RoomService::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a thread between testing the flag and falling asleep cannot miss the
    // wake-up below.
    stopped_ = true;
    poll_timer_.cancel();
  }
  writer_wake_.notify_all();
  pending_room_.notify_all();
  // Joined without holding mutex_, which the writer needs to finish the queue. A thread cannot
  // join itself, hence the comparison of ids.
  if (writer_.joinable() && writer_.get_id() != std::this_thread::get_id()) writer_.join();
}

void RoomService::schedule_poll() {
  poll_timer_.expires_after(std::chrono::seconds(1));
  poll_timer_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    refresh_from_store();
    std::lock_guard lock(mutex_);
    // Cancelling does not reach a handler already running, so the flag is tested before the timer
    // is set again.
    if (!stopped_) schedule_poll();
  });
}

// Another process (`voran-relay rooms …`, or a relay sharing this data folder) changed the file:
// members see role changes, pauses and closes, deleted rooms, new projects and new operations.
void RoomService::refresh_from_store() {
  std::lock_guard lock(mutex_);
  const std::int64_t version = store_->data_version();
  // Runs before the version test because expiry depends on time, not on a change in the store.
  for (auto& [serial, member] : members_) expire_pieces(member);
  if (version == data_version_) return;
  data_version_ = version;
  std::vector<std::string> gone_rooms;
  for (auto& [room_id, room] : rooms_) {
    // Copied first because load_room overwrites the values compared below.
    const RoomRecord before = room.record;
    const std::int64_t rev_before = room.project_rev;
    if (!load_room(room, room_id)) {
      gone_rooms.push_back(room_id);
      continue;
    }
    // Announced once, on the change itself, and not when a room becomes active again.
    if (room.record.state != before.state && room.record.state != "active")
      for (std::uint64_t serial : room.members)
        members_.at(serial).peer->send(json{{"t", "rm.closing"}, {"st", room.record.state}});
    // The records of removed members stay until their on_close calls leave, so room.members does
    // not change under these loops.
    std::vector<std::uint64_t> removed;
    for (std::uint64_t serial : room.members) {
      Member& m = members_.at(serial);
      auto record = std::find_if(room.roster.begin(), room.roster.end(), [&](auto& r) { return r.id == m.id; });
      if (record == room.roster.end()) removed.push_back(serial);
      else m.role = record->role;
    }
    for (std::uint64_t serial : removed) {
      Member& m = members_.at(serial);
      json err = rm_err("Ya no eres miembro de esta sala");
      err["gone"] = true;
      m.peer->send(err);
      m.peer->close(1000);
    }
    broadcast_state(room);
    // A previous revision of 0 means there was no project, so no live member holds an outdated
    // copy to reload.
    if (room.project_rev != rev_before && rev_before != 0)
      for (std::uint64_t serial : room.members)
        if (members_.at(serial).live) members_.at(serial).peer->send(json{{"t", "rm.resnap"}});
    // load_room may have raised seq past what members have been sent; this delivers the
    // difference.
    deliver_new_ops(room, room_id);
  }
  // The entry in rooms_ stays for now, and goes when the last of these connections has left.
  for (const auto& room_id : gone_rooms) {
    json err = rm_err("La sala ya no existe");
    err["gone"] = true;
    for (std::uint64_t serial : rooms_.at(room_id).members) {
      Member& m = members_.at(serial);
      m.peer->send(err);
      m.peer->close(1000);
    }
  }
}

}  // namespace voran::relay
