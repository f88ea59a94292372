// Workspace Rooms: persistent rooms kept in SQLite. Members enter by 6-digit code (a new member
// with the room's default role) or come back with their member token; they download the current
// project in chunks, follow the numbered operation stream (with catch-up from `since`), send
// operations that their role allows, and exchange ephemeral messages (pins).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "guess_throttle.h"
#include "peer.h"
#include "relay_options.h"
#include "room_store.h"

namespace voran::relay {

// How rooms on several relays learn about each other's operations and presence (Redis).
class RoomLink {
 public:
  virtual ~RoomLink() = default;
  virtual const std::string& node_id() const = 0;
  virtual void watch_room(const std::string& room) = 0;
  virtual void unwatch_room(const std::string& room) = 0;
  virtual void to_room(const std::string& room, const nlohmann::json& message) = 0;
};

class RoomService : public FrameService {
 public:
  static std::expected<std::shared_ptr<RoomService>, std::string> open(const Options& options,
                                                                       boost::asio::io_context& io,
                                                                       RoomLink* link);
  RoomService(const Options& options, boost::asio::io_context& io, std::unique_ptr<RoomStore> store,
              RoomLink* link);
  ~RoomService() override;

  bool opens_with(std::string_view type) const override;
  bool knows(std::string_view type) const override;
  void on_frame(const PeerPtr& peer, const nlohmann::json& frame, const std::string& type) override;
  void on_close(const PeerPtr& peer) override;
  nlohmann::json error_frame(const std::string& reason) const override;

  // Starts the watch on the data file (changes made by `voran-relay rooms …` or another relay)
  // and the writer of operations.
  void start();
  // Operations already accepted are still stored and acknowledged before the writer ends.
  void stop();
  // A message published for a room by another relay.
  void on_link_message(const std::string& room, const nlohmann::json& message);

 private:
  struct Pieces {
    std::size_t n = 0;
    std::size_t next = 0;
    std::string text;
    std::chrono::steady_clock::time_point started;
  };
  struct Member {
    PeerPtr peer;
    std::string room;
    std::string id;
    std::string name;
    std::string role;
    std::string dev, os;
    bool live = false;
    std::int64_t sent = 0;  // highest operation number this connection has
    std::map<std::string, Pieces> pieces;
  };
  struct RemotePresence {
    std::string node;
    nlohmann::json list;  // that relay's live members: [{id,name,role,dev,os}]
    std::set<std::string> online;
  };
  struct LiveRoom {
    std::set<std::uint64_t> members;
    RoomRecord record;
    std::vector<MemberRecord> roster;
    std::int64_t project_rev = 0;
    nlohmann::json project = nullptr;  // {name} of the current project, or null
    std::map<std::string, RemotePresence> remote;  // by relay
  };

  void join(const PeerPtr& peer, const nlohmann::json& frame);
  void enter(const PeerPtr& peer, const nlohmann::json& frame);
  void admit(const PeerPtr& peer, const RoomRecord& room, const MemberRecord& member, const std::string& token,
             const nlohmann::json& frame);
  void send_project(const PeerPtr& peer, Member& member);
  void go_live(Member& member, const nlohmann::json& frame);
  void receive_op(Member& member, const nlohmann::json& op, std::unique_lock<std::mutex>& lock);
  void receive_piece(Member& member, const nlohmann::json& frame, std::unique_lock<std::mutex>& lock);
  void ephemeral(Member& member, const nlohmann::json& frame);
  void leave(std::uint64_t serial);

  // Callers hold mutex_.
  // `fresh` is the operation just stored here, when there is one: members who have everything
  // before it get it without a read of the file.
  void deliver_new_ops(LiveRoom& room, const std::string& room_id, const StoredOp* fresh = nullptr);
  void catch_up(Member& member, std::int64_t until);
  void broadcast_state(LiveRoom& room);
  void broadcast_live_presence(LiveRoom& room);
  void publish_presence(const std::string& room_id, const LiveRoom& room);
  bool load_room(LiveRoom& room, const std::string& room_id);
  nlohmann::json state_of(const LiveRoom& room, const Member& member) const;
  nlohmann::json local_live_list(const LiveRoom& room) const;
  nlohmann::json live_list(const LiveRoom& room) const;
  void expire_pieces(Member& member);
  void refresh_from_store();

  // Operations are stored by one writer thread, several to a transaction (one commit for all
  // that arrived while the previous commit ran); each is fanned out and acknowledged only once
  // its transaction has committed.
  struct PendingOp {
    PeerPtr peer;
    std::string room;
    std::string member;
    std::string text;
  };
  void write_ops();
  // Caller holds mutex_.
  void finish_op(const PendingOp& op, const std::expected<std::int64_t, std::string>& stored);
  void schedule_poll();

  const Options& options_;
  boost::asio::io_context& io_;
  std::unique_ptr<RoomStore> store_;
  RoomLink* link_;
  GuessThrottle guesses_;
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Member> members_;  // connections inside a room, by serial
  std::unordered_map<std::string, LiveRoom> rooms_;    // rooms with someone inside
  boost::asio::steady_timer poll_timer_;
  std::int64_t data_version_ = 0;
  bool stopped_ = false;
  std::deque<PendingOp> pending_;
  std::condition_variable writer_wake_;
  std::condition_variable pending_room_;  // pending_ has room again
  std::thread writer_;
};

// Roles that may send operations from the Mobile page.
bool role_may_edit(const std::string& role);
// Whether `role` may send an operation of kind `k` (`del` looks at its `kind`).
bool role_allows_op(const std::string& role, const nlohmann::json& op);

}  // namespace voran::relay
