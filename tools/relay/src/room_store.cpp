/*
 * Keeps rooms, their members, one current project per room and a numbered operation log in a
 * SQLite file, reached through one connection. Each public call on an open store takes mutex_,
 * builds its statements locally and lets them finalize before the lock is released. Changes that
 * must hold together, such as taking a number and inserting the row that uses it, run inside BEGIN
 * IMMEDIATE and are rolled back as a whole on failure. The counters live in the room row, so
 * operation numbers and member indexes come from the database and not from memory. Failures come
 * back as text in std::expected, while lookups that find nothing give nullopt or false.
 */
#include "room_store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <unordered_map>

#include "byte_codecs.h"
#include "random_ids.h"

namespace voran::relay {
namespace {

// Runs at each open, so every table uses IF NOT EXISTS. In rooms, seq is the last operation number
// handed out (0 before the first) and next_idx is the index the next member will get. The cascades
// act only because open() turns foreign_keys on for the connection.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS rooms(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, code TEXT NOT NULL UNIQUE,
  state TEXT NOT NULL DEFAULT 'active', default_role TEXT NOT NULL,
  created INTEGER NOT NULL, seq INTEGER NOT NULL DEFAULT 0, next_idx INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS members(
  room TEXT NOT NULL REFERENCES rooms(id) ON DELETE CASCADE, id TEXT NOT NULL, name TEXT NOT NULL,
  role TEXT NOT NULL, idx INTEGER NOT NULL, device TEXT NOT NULL DEFAULT '',
  token_hash TEXT NOT NULL, created INTEGER NOT NULL, PRIMARY KEY(room, id));
CREATE TABLE IF NOT EXISTS projects(
  room TEXT PRIMARY KEY REFERENCES rooms(id) ON DELETE CASCADE, name TEXT NOT NULL,
  rev INTEGER NOT NULL, sha TEXT NOT NULL, enc TEXT NOT NULL, base_seq INTEGER NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS ops(
  room TEXT NOT NULL REFERENCES rooms(id) ON DELETE CASCADE, s INTEGER NOT NULL, member TEXT NOT NULL,
  t INTEGER NOT NULL, op TEXT NOT NULL, PRIMARY KEY(room, s)) WITHOUT ROWID;
)sql";

// Wall clock time, which may jump backwards. Operations are therefore ordered by their number s,
// never by t.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One prepared statement; values are always bound, never spliced into the SQL text.
class Statement {
 public:
  // A failed prepare is not reported here: stmt_ stays null and step() then returns SQLITE_ERROR,
  // so callers need to check only the result of running the statement.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& bind(int i, const std::string& v) {
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, so a temporary such as sha256_hex(token) may be bound.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind_blob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // SQLITE_ROW or SQLITE_DONE on success.
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // For statements that yield no rows: a returned row counts as failure here, just like an error.
  bool run() { return step() == SQLITE_DONE; }
  std::string text(int i) {
    // Reading the column as a blob and taking its byte count keeps embedded zero bytes, so this
    // also serves for project data. NULL and zero-length values both come back as an empty string.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  std::int64_t integer(int i) { return sqlite3_column_int64(stmt_, i); }
  // For UPDATE … RETURNING: the one value, with the statement run to its end so the transaction
  // can commit.
  std::optional<std::int64_t> returned() {
    // nullopt covers both an UPDATE that matched no row and a step that failed.
    if (step() != SQLITE_ROW) return std::nullopt;
    const std::int64_t value = integer(0);
    return step() == SQLITE_DONE ? std::optional(value) : std::nullopt;
  }
  // The message belongs to the connection, not to this statement, so it must be read before
  // another call such as ROLLBACK replaces it.
  std::string error() const { return sqlite3_errmsg(db_); }
  // Ready to run again with new values.
  void reset() {
    // sqlite3_reset alone keeps the old bindings; clearing them turns any parameter that is not
    // bound again into NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  // Borrowed from the store, which must outlive the statement.
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Reads by position, so the order here must match the column list in kRoomColumns. The statement
// must be standing on a row.
RoomRecord read_room(Statement& s) {
  return RoomRecord{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5)};
}

// The trailing space lets callers append their WHERE or ORDER BY clause directly.
constexpr const char* kRoomColumns = "SELECT id, name, code, state, default_role, seq FROM rooms ";

}  // namespace

bool is_room_role(const std::string& role) {
  return role == "owner" || role == "admin" || role == "programmer" || role == "designer" || role == "audio" ||
         role == "guest";
}

// Of these, only 'active' lets append_op and append_ops store operations.
bool is_room_state(const std::string& state) { return state == "active" || state == "paused" || state == "closed"; }

std::expected<std::unique_ptr<RoomStore>, std::string> RoomStore::open(const std::string& data_dir) {
  std::error_code ec;
  // A folder that already exists is not an error; ec is set only when it could not be made.
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return std::unexpected("no se pudo crear la carpeta de datos " + data_dir + ": " + ec.message());
  const std::string path = (std::filesystem::path(data_dir) / "rooms.sqlite").string();
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own lock on the connection, so calls from several threads depend
  // on mutex_ being held around each use of db_.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still returns a handle that carries the message and must be closed. It
    // is null when memory ran out, and closing null does nothing.
    std::string error = db ? sqlite3_errmsg(db) : "sin memoria";
    sqlite3_close(db);
    return std::unexpected("no se pudo abrir " + path + ": " + error);
  }
  // Waits up to 10 seconds for a lock held by another process or connection before a statement
  // fails as busy.
  sqlite3_busy_timeout(db, 10000);
  // WAL lets readers go on while one writer commits; NORMAL keeps every commit across a crash of
  // the process (only a power loss may take the last transactions).
  if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=NORMAL") ||
      !exec(db, "PRAGMA foreign_keys=ON") || !exec(db, kSchema)) {
    // Copied before the close, because the text belongs to the connection.
    std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return std::unexpected("no se pudo preparar " + path + ": " + error);
  }
  return std::unique_ptr<RoomStore>(new RoomStore(db));
}

// sqlite3_close refuses to close while statements remain unfinalized; this works because no method
// keeps a Statement beyond its own call.
RoomStore::~RoomStore() { sqlite3_close(db_); }

std::expected<RoomRecord, std::string> RoomStore::create_room(const std::string& name,
                                                              const std::string& default_role) {
  std::lock_guard lock(mutex_);
  // A fresh code that no other room uses (the UNIQUE constraint settles races between processes).
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The state is not inserted: the column default 'active' supplies it, and the record here must
    // say the same. The same goes for seq 0.
    RoomRecord room{"r_" + random_base36(12), name, random_six_digits(), "active", default_role, 0};
    Statement insert(db_, "INSERT INTO rooms(id, name, code, default_role, created) VALUES(?,?,?,?,?)");
    insert.bind(1, room.id).bind(2, room.name).bind(3, room.code).bind(4, room.default_role).bind(5, now_ms());
    if (insert.run()) return room;
    // Only a clash of code or id is worth another draw; any other error would repeat, so it ends
    // the loop.
    if (sqlite3_extended_errcode(db_) != SQLITE_CONSTRAINT_UNIQUE &&
        sqlite3_extended_errcode(db_) != SQLITE_CONSTRAINT_PRIMARYKEY)
      return std::unexpected("no se pudo crear la sala: " + insert.error());
  }
  return std::unexpected("no quedan códigos de sala libres");
}

std::vector<RoomRecord> RoomStore::rooms() {
  std::lock_guard lock(mutex_);
  // The joined SQL is a temporary, which is enough because the statement is prepared before this
  // expression ends. The id breaks ties between rooms created in the same millisecond.
  Statement s(db_, (std::string(kRoomColumns) + "ORDER BY created, id").c_str());
  std::vector<RoomRecord> out;
  while (s.step() == SQLITE_ROW) out.push_back(read_room(s));
  return out;
}

std::optional<RoomRecord> RoomStore::room(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string(kRoomColumns) + "WHERE id = ?").c_str());
  s.bind(1, id);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return read_room(s);
}

// Finds rooms in any state, so the caller has to look at the record's state.
std::optional<RoomRecord> RoomStore::room_by_code(const std::string& code) {
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string(kRoomColumns) + "WHERE code = ?").c_str());
  s.bind(1, code);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return read_room(s);
}

std::expected<void, std::string> RoomStore::set_project(const std::string& room, const std::string& name,
                                                        const std::string& data, const std::string& enc) {
  std::lock_guard lock(mutex_);
  // IMMEDIATE takes the write lock before seq is read, so no other connection can add an operation
  // between that read and the commit.
  if (!exec(db_, "BEGIN IMMEDIATE")) return std::unexpected(std::string("base de datos ocupada: ") + sqlite3_errmsg(db_));
  // Ties the saved project to a point in the operation stream: with seq at 40 and a stored rev of
  // 3, the save writes base_seq 40 and rev 4. A first project gets rev 1. Rows in ops are left as
  // they are.
  std::optional<std::int64_t> base_seq;
  {
    Statement seq(db_, "SELECT seq FROM rooms WHERE id = ?");
    seq.bind(1, room);
    if (seq.step() == SQLITE_ROW) base_seq = seq.integer(0);
  }
  if (!base_seq) {
    exec(db_, "ROLLBACK");
    return std::unexpected("no existe la sala " + room);
  }
  // Numbered parameters let the insert and the update share one set of bindings. In the update,
  // rev on the right side is the value already stored.
  Statement put(db_,
                "INSERT INTO projects(room, name, rev, sha, enc, base_seq, data) VALUES(?1,?2,1,?3,?4,?5,?6) "
                "ON CONFLICT(room) DO UPDATE SET name=?2, rev=rev+1, sha=?3, enc=?4, base_seq=?5, data=?6");
  put.bind(1, room).bind(2, name).bind(3, sha256_hex(data)).bind(4, enc).bind(5, *base_seq).bind_blob(6, data);
  if (!put.run()) {
    std::string error = put.error();
    exec(db_, "ROLLBACK");
    return std::unexpected("no se pudo guardar el proyecto: " + error);
  }
  if (!exec(db_, "COMMIT")) {
    std::string error = sqlite3_errmsg(db_);
    // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN on this
    // connection would then fail.
    exec(db_, "ROLLBACK");
    return std::unexpected("no se pudo guardar el proyecto: " + error);
  }
  return {};
}

std::expected<void, std::string> RoomStore::set_role(const std::string& room, const std::string& member,
                                                     const std::string& role) {
  if (!is_room_role(role)) return std::unexpected("rol desconocido: " + role);
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE members SET role = ? WHERE room = ? AND id = ?");
  s.bind(1, role).bind(2, room).bind(3, member);
  if (!s.run()) return std::unexpected("no se pudo cambiar el rol: " + s.error());
  // SQLite counts matched rows even when the value stays the same, so setting the role a member
  // already has succeeds and 0 means there is no such member.
  if (sqlite3_changes(db_) == 0) return std::unexpected("no existe el miembro " + member + " en la sala " + room);
  return {};
}

std::expected<void, std::string> RoomStore::set_state(const std::string& room, const std::string& state) {
  if (!is_room_state(state)) return std::unexpected("estado desconocido: " + state);
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE rooms SET state = ? WHERE id = ?");
  s.bind(1, state).bind(2, room);
  if (!s.run()) return std::unexpected("no se pudo cambiar el estado: " + s.error());
  if (sqlite3_changes(db_) == 0) return std::unexpected("no existe la sala " + room);
  return {};
}

// The cascades in the schema remove the room's members, project and operations in the same
// statement.
std::expected<void, std::string> RoomStore::delete_room(const std::string& room) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM rooms WHERE id = ?");
  s.bind(1, room);
  if (!s.run()) return std::unexpected("no se pudo borrar la sala: " + s.error());
  if (sqlite3_changes(db_) == 0) return std::unexpected("no existe la sala " + room);
  return {};
}

std::vector<MemberRecord> RoomStore::members(const std::string& room) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT id, name, role, idx FROM members WHERE room = ? ORDER BY idx");
  s.bind(1, room);
  std::vector<MemberRecord> out;
  while (s.step() == SQLITE_ROW) out.push_back(MemberRecord{s.text(0), s.text(1), s.text(2), s.integer(3)});
  return out;
}

std::optional<MemberRecord> RoomStore::member(const std::string& room, const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT id, name, role, idx FROM members WHERE room = ? AND id = ?");
  s.bind(1, room).bind(2, id);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return MemberRecord{s.text(0), s.text(1), s.text(2), s.integer(3)};
}

std::expected<MemberRecord, std::string> RoomStore::add_member(const std::string& room, const std::string& name,
                                                               const std::string& role, const std::string& device,
                                                               const std::string& token) {
  std::lock_guard lock(mutex_);
  if (!exec(db_, "BEGIN IMMEDIATE")) return std::unexpected(std::string("base de datos ocupada: ") + sqlite3_errmsg(db_));
  // RETURNING sees the row after the update, hence the minus one: next_idx 1 becomes 2 and the
  // member gets 1. A rollback gives the index back.
  Statement next(db_, "UPDATE rooms SET next_idx = next_idx + 1 WHERE id = ? RETURNING next_idx - 1");
  next.bind(1, room);
  auto idx = next.returned();
  if (!idx) {
    exec(db_, "ROLLBACK");
    return std::unexpected("no existe la sala " + room);
  }
  MemberRecord member{"u_" + random_base36(12), name, role, *idx};
  Statement insert(db_,
                   "INSERT INTO members(room, id, name, role, idx, device, token_hash, created) "
                   "VALUES(?,?,?,?,?,?,?,?)");
  insert.bind(1, room).bind(2, member.id).bind(3, name).bind(4, role).bind(5, member.idx).bind(6, device);
  // Only the hash of the token is stored, so the token cannot be read back from the file;
  // token_matches hashes what it is given and compares.
  insert.bind(7, sha256_hex(token)).bind(8, now_ms());
  // When the insert fails, COMMIT is not tried. The message is taken before ROLLBACK for both
  // cases.
  if (!insert.run() || !exec(db_, "COMMIT")) {
    std::string error = sqlite3_errmsg(db_);
    exec(db_, "ROLLBACK");
    return std::unexpected("no se pudo añadir el miembro: " + error);
  }
  return member;
}

bool RoomStore::token_matches(const std::string& room, const std::string& member, const std::string& token) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT token_hash FROM members WHERE room = ? AND id = ?");
  s.bind(1, room).bind(2, member);
  if (s.step() != SQLITE_ROW) return false;
  return equal_secrets(s.text(0), sha256_hex(token));
}

// Without with_data the blob is neither selected nor loaded, and data is empty. Column 5 exists
// only in the longer SELECT, so both conditions must stay in step.
std::optional<ProjectRecord> RoomStore::project(const std::string& room, bool with_data) {
  std::lock_guard lock(mutex_);
  Statement s(db_, with_data ? "SELECT name, rev, sha, enc, base_seq, data FROM projects WHERE room = ?"
                             : "SELECT name, rev, sha, enc, base_seq FROM projects WHERE room = ?");
  s.bind(1, room);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return ProjectRecord{s.text(0), s.integer(1), s.text(2), s.text(3), s.integer(4), with_data ? s.text(5) : ""};
}

std::expected<std::int64_t, std::string> RoomStore::append_op(const std::string& room, const std::string& member,
                                                              const std::string& op) {
  std::lock_guard lock(mutex_);
  if (!exec(db_, "BEGIN IMMEDIATE")) return std::unexpected(std::string("base de datos ocupada: ") + sqlite3_errmsg(db_));
  // Checks the state and takes the number in one statement: seq 7 becomes 8 and the operation is
  // number 8. A room that is missing, paused or closed matches no row. If the insert then fails,
  // the rollback restores 7 and leaves no gap.
  Statement next(db_, "UPDATE rooms SET seq = seq + 1 WHERE id = ? AND state = 'active' RETURNING seq");
  next.bind(1, room);
  auto number = next.returned();
  if (!number) {
    exec(db_, "ROLLBACK");
    return std::unexpected("La sala no está activa: tu cambio no se guardó");
  }
  const std::int64_t s = *number;
  Statement insert(db_, "INSERT INTO ops(room, s, member, t, op) VALUES(?,?,?,?,?)");
  insert.bind(1, room).bind(2, s).bind(3, member).bind(4, now_ms()).bind(5, op);
  if (!insert.run() || !exec(db_, "COMMIT")) {
    exec(db_, "ROLLBACK");
    return std::unexpected("No se pudo guardar el cambio en la sala");
  }
  return s;
}

// Result i belongs to operation i. With room A at seq 7 and room B paused, the lot A, A, B, A
// gives 8, 9, an error and 10, and A's seq is written once as 10.
std::vector<std::expected<std::int64_t, std::string>> RoomStore::append_ops(const std::vector<NewOp>& ops) {
  using Result = std::expected<std::int64_t, std::string>;
  std::vector<Result> results;
  results.reserve(ops.size());
  {
    // This block must close before the fallback below, because append_op takes mutex_ itself.
    std::lock_guard lock(mutex_);
    if (!exec(db_, "BEGIN IMMEDIATE")) {
      const std::string error = std::string("base de datos ocupada: ") + sqlite3_errmsg(db_);
      // Without a transaction nothing was tried, so each operation gets the same error and the
      // fallback is skipped.
      return std::vector<Result>(ops.size(), std::unexpected(error));
    }
    // Each room's last number is read once for the lot and written back once. Plain one-row
    // statements: an `UPDATE … RETURNING` per operation made SQLite open (and free) a statement
    // journal each time, which cost more than the rest of the insert.
    Statement read(db_, "SELECT seq FROM rooms WHERE id = ? AND state = 'active'");
    Statement insert(db_, "INSERT INTO ops(room, s, member, t, op) VALUES(?,?,?,?,?)");
    Statement write(db_, "UPDATE rooms SET seq = ? WHERE id = ?");
    std::unordered_map<std::string, std::optional<std::int64_t>> last;  // nullopt: not active
    bool stored = true;
    const std::int64_t t = now_ms();
    for (const auto& op : ops) {
      // The entry starts as nullopt and stays so if no active room is found, so an inactive room
      // is also looked up just once per lot.
      auto [it, fresh] = last.try_emplace(op.room);
      if (fresh) {
        read.reset();
        read.bind(1, op.room);
        if (read.step() == SQLITE_ROW) it->second = read.integer(0);
        read.reset();
      }
      if (!it->second) {
        results.push_back(std::unexpected("La sala no está activa: tu cambio no se guardó"));
        // A refused operation does not spoil the lot: the others still commit.
        continue;
      }
      // Raises the number kept in the map, so the next operation for the same room continues from
      // it.
      const std::int64_t number = ++*it->second;
      insert.reset();
      insert.bind(1, op.room).bind(2, number).bind(3, op.member).bind(4, t).bind(5, op.op);
      if (!insert.run()) {
        stored = false;
        break;
      }
      results.push_back(number);
    }
    for (const auto& [room, seq] : last) {
      // Inactive rooms have no number to write back, and after one failure the remaining writes
      // are pointless because the lot will be rolled back.
      if (!stored || !seq) continue;
      write.reset();
      write.bind(1, *seq).bind(2, room);
      if (!write.run()) stored = false;
    }
    // Leaves neither statement in the middle of a run when the transaction is closed, including an
    // insert that has just failed.
    insert.reset();
    write.reset();
    if (stored && exec(db_, "COMMIT")) return results;
    exec(db_, "ROLLBACK");
  }
  // Something failed past the room checks: nothing of the lot was kept. One transaction each
  // tells which operations can still be stored.
  results.clear();
  // The rollback also undid seq, so numbers are handed out afresh. If the second of three
  // operations for a room at 7 fails again, the results are 8, an error and 9.
  for (const auto& op : ops) results.push_back(append_op(op.room, op.member, op.op));
  return results;
}

// since is exclusive: since 7 with limit 2 gives operations 8 and 9 if they exist. To read on,
// pass the last number received as the next since.
std::vector<StoredOp> RoomStore::ops_after(const std::string& room, std::int64_t since, std::size_t limit) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT s, op FROM ops WHERE room = ? AND s > ? ORDER BY s LIMIT ?");
  // SQLite treats a negative LIMIT as no limit, which is what the largest std::size_t becomes
  // after this cast.
  s.bind(1, room).bind(2, since).bind(3, static_cast<std::int64_t>(limit));
  std::vector<StoredOp> out;
  while (s.step() == SQLITE_ROW) out.push_back(StoredOp{s.integer(0), s.text(1)});
  return out;
}

// The value changes when another connection, in this process or elsewhere, commits to the file,
// but not for commits made through this one. It means something only when compared with an earlier
// value from the same store; 0 stands for a failed read.
std::int64_t RoomStore::data_version() {
  std::lock_guard lock(mutex_);
  Statement s(db_, "PRAGMA data_version");
  return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

}  // namespace voran::relay
