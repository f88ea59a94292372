// Several relays behind one address share session keys and pass frames to each other through
// Redis: keys live in `voran:key:{key}` (the holder's relay and host, with a 30 s lease that the
// holder renews), each relay listens on `voran:node:{id}` for pairing messages, and room
// messages (new operation numbers, pins, presence) go to `voran:room:{room}`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "pairing_link.h"
#include "room_service.h"

struct redisContext;

namespace voran::relay {

class PairingService;

class ClusterBus : public PairingLink, public RoomLink {
 public:
  static std::expected<std::unique_ptr<ClusterBus>, std::string> connect(const std::string& url);
  ~ClusterBus() override;

  // Starts listening and renewing leases; messages go to these services.
  void start(PairingService& pairing, RoomService& rooms);
  void stop();

  const std::string& node_id() const override { return node_; }
  bool claim_key(const std::string& key, const std::string& host_id) override;
  void release_key(const std::string& key, const std::string& host_id) override;
  std::optional<Holder> key_holder(const std::string& key) override;
  void to_node(const std::string& node, const nlohmann::json& message) override;

  void watch_room(const std::string&) override {}
  void unwatch_room(const std::string&) override {}
  void to_room(const std::string& room, const nlohmann::json& message) override;

 private:
  ClusterBus(std::string host, int port);
  redisContext* open_context() const;
  void publish(std::string channel, std::string payload);
  void publish_loop();
  void listen_loop();
  void renew_loop();

  const std::string host_;
  const int port_;
  const std::string node_;
  PairingService* pairing_ = nullptr;
  RoomService* rooms_ = nullptr;

  std::mutex command_mutex_;
  redisContext* command_ = nullptr;

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<std::pair<std::string, std::string>> queue_;

  std::atomic<bool> stopping_{false};
  std::atomic<int> listen_fd_{-1};
  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  std::thread publisher_, listener_, renewer_;
};

}  // namespace voran::relay
