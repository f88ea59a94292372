// Rooms on disk: one SQLite file (write-ahead log) in the relay's data folder holding rooms,
// members (only the SHA-256 of each member token), the current project and the numbered
// operations. Safe to use from several threads, and from several processes on one folder
// (the relay and `voran-relay rooms …`, or two relays sharing the folder).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace voran::relay {

struct RoomRecord {
  std::string id;
  std::string name;
  std::string code;
  std::string state;  // "active", "paused" or "closed"
  std::string default_role;
  std::int64_t seq = 0;  // number of the last stored operation
};

struct MemberRecord {
  std::string id;
  std::string name;
  std::string role;
  std::int64_t idx = 0;  // 1, 2, 3… in order of entry; pages derive id ranges from it
};

struct ProjectRecord {
  std::string name;
  std::int64_t rev = 0;
  std::string sha;  // of `data` as sent
  std::string enc;  // "gzip" or ""
  std::int64_t base_seq = 0;  // operations after this number apply on top of this project
  std::string data;
};

struct StoredOp {
  std::int64_t s = 0;
  std::string op;  // JSON text
};

bool is_room_role(const std::string& role);
bool is_room_state(const std::string& state);

class RoomStore {
 public:
  static std::expected<std::unique_ptr<RoomStore>, std::string> open(const std::string& data_dir);
  ~RoomStore();
  RoomStore(const RoomStore&) = delete;
  RoomStore& operator=(const RoomStore&) = delete;

  // Administration.
  std::expected<RoomRecord, std::string> create_room(const std::string& name, const std::string& default_role);
  std::vector<RoomRecord> rooms();
  std::expected<void, std::string> set_project(const std::string& room, const std::string& name,
                                               const std::string& data, const std::string& enc);
  std::expected<void, std::string> set_role(const std::string& room, const std::string& member,
                                            const std::string& role);
  std::expected<void, std::string> set_state(const std::string& room, const std::string& state);
  std::expected<void, std::string> delete_room(const std::string& room);

  // The room service.
  std::optional<RoomRecord> room(const std::string& id);
  std::optional<RoomRecord> room_by_code(const std::string& code);
  std::vector<MemberRecord> members(const std::string& room);
  std::optional<MemberRecord> member(const std::string& room, const std::string& id);
  // A new member; the token's hash is stored, never the token.
  std::expected<MemberRecord, std::string> add_member(const std::string& room, const std::string& name,
                                                      const std::string& role, const std::string& device,
                                                      const std::string& token);
  bool token_matches(const std::string& room, const std::string& member, const std::string& token);
  std::optional<ProjectRecord> project(const std::string& room, bool with_data = true);
  // Stores one operation under the next number; fails when the room is gone or not active.
  std::expected<std::int64_t, std::string> append_op(const std::string& room, const std::string& member,
                                                     const std::string& op);
  // Several operations, each on the next number of its room, in one transaction: one commit
  // for the lot. The results follow the order of `ops`; an operation refused (room not active)
  // costs only itself.
  struct NewOp {
    std::string room;
    std::string member;
    std::string op;
  };
  std::vector<std::expected<std::int64_t, std::string>> append_ops(const std::vector<NewOp>& ops);
  std::vector<StoredOp> ops_after(const std::string& room, std::int64_t since, std::size_t limit);
  // Changes whenever another connection (another process) commits.
  std::int64_t data_version();

 private:
  explicit RoomStore(sqlite3* db) : db_(db) {}
  std::mutex mutex_;
  sqlite3* db_;
};

}  // namespace voran::relay
