/*
 * Connects this relay to the others through Redis, both for exclusive leases on session keys and
 * for passing JSON messages. Lease commands run on the caller's thread over one shared connection
 * guarded by command_mutex_, while outgoing messages are only queued and a publisher thread sends
 * them. A listener thread with its own connection hands incoming messages to the two services, and
 * a third thread renews leases. The object comes from connect(), begins its threads in start(),
 * and joins them in stop(), which the destructor also calls.
 */
#include "cluster_bus.h"

#include <hiredis/hiredis.h>
#include <sys/socket.h>

#include <iostream>

#include "pairing_service.h"
#include "random_ids.h"

namespace voran::relay {
namespace {

using nlohmann::json;

constexpr const char* kLeaseMs = "30000";
// A third of the lease time, so one failed round of renewals does not yet cost a key.
constexpr auto kRenewEvery = std::chrono::seconds(10);

// Deletes or renews a key only while it still holds our value, so a lease that expired and was
// taken by another relay is left alone.
constexpr const char* kReleaseScript =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('del', KEYS[1]) else return 0 end";
constexpr const char* kRenewScript =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('pexpire', KEYS[1], ARGV[2]) else return 0 end";

std::string key_name(const std::string& key) { return "voran:key:" + key; }
std::string node_channel(const std::string& node) { return "voran:node:" + node; }
// Used to publish, to subscribe by pattern and to cut the room out of a channel name, so all three
// stay in step.
constexpr std::string_view kRoomPrefix = "voran:room:";

// Owns one hiredis reply and frees it on scope exit. The pointer is null when the connection
// failed, so test it before using the arrow.
struct Reply {
  redisReply* reply;
  explicit Reply(void* r) : reply(static_cast<redisReply*>(r)) {}
  ~Reply() {
    if (reply) freeReplyObject(reply);
  }
  redisReply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

std::expected<std::unique_ptr<ClusterBus>, std::string> ClusterBus::connect(const std::string& url) {
  // redis://HOST:PORT (the port defaults to 6379)
  std::string rest = url;
  if (rest.starts_with("redis://")) rest = rest.substr(8);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string host = rest;
  int port = 6379;
  if (auto colon = rest.rfind(':'); colon != std::string::npos) {
    host = rest.substr(0, colon);
    try {
      port = std::stoi(rest.substr(colon + 1));
    } catch (...) {
      return std::unexpected("dirección de Redis no válida: " + url);
    }
  }
  if (host.empty() || port <= 0 || port > 65535) return std::unexpected("dirección de Redis no válida: " + url);
  std::unique_ptr<ClusterBus> bus(new ClusterBus(host, port));
  bus->command_ = bus->open_context();
  if (!bus->command_) return std::unexpected("no se pudo conectar con Redis en " + host + ":" + std::to_string(port));
  // A successful connect does not prove that Redis accepts commands, so an error reply to PING is
  // refused here as well.
  Reply pong(redisCommand(bus->command_, "PING"));
  if (!pong || pong->type == REDIS_REPLY_ERROR)
    return std::unexpected("Redis no responde en " + host + ":" + std::to_string(port));
  return bus;
}

ClusterBus::ClusterBus(std::string host, int port)
    : host_(std::move(host)), port_(port), node_("n" + random_base36(10)) {}

ClusterBus::~ClusterBus() {
  stop();
  if (command_) redisFree(command_);
}

// Allows two seconds to connect and then for each read or write. The caller owns the returned
// context and must free it; null means no connection.
redisContext* ClusterBus::open_context() const {
  timeval timeout{2, 0};
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!context || context->err) {
    if (context) redisFree(context);
    return nullptr;
  }
  redisSetTimeout(context, timeout);
  return context;
}

void ClusterBus::start(PairingService& pairing, RoomService& rooms) {
  // Both pointers are set before any thread exists, because the threads read them without a lock.
  // The services must outlive those threads.
  pairing_ = &pairing;
  rooms_ = &rooms;
  publisher_ = std::thread([this] { publish_loop(); });
  listener_ = std::thread([this] { listen_loop(); });
  renewer_ = std::thread([this] { renew_loop(); });
}

void ClusterBus::stop() {
  // Only the first call does the work; later ones, such as the destructor's after an explicit
  // stop(), return at once.
  if (stopping_.exchange(true)) return;
  queue_ready_.notify_all();
  stop_signal_.notify_all();
  // The listener blocks in a read that has no timeout and waits on no condition variable, so
  // shutting down its socket is what wakes it.
  if (int fd = listen_fd_.load(); fd >= 0) shutdown(fd, SHUT_RDWR);
  for (auto* thread : {&publisher_, &listener_, &renewer_})
    if (thread->joinable()) thread->join();
}

bool ClusterBus::claim_key(const std::string& key, const std::string& host_id) {
  std::lock_guard lock(command_mutex_);
  const std::string value = node_ + "/" + host_id;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // NX and PX make taking the key and setting its expiry one atomic step. A key that is still
    // leased is refused even to the host that holds it, and an error reply also counts as refusal.
    Reply reply(redisCommand(command_, "SET %s %s NX PX %s", key_name(key).c_str(), value.c_str(), kLeaseMs));
    if (reply) return reply->type == REDIS_REPLY_STATUS;  // nil: another relay holds it
    redisReconnect(command_);
  }
  return false;  // without Redis we cannot know: refuse rather than risk two hosts on one key
}

void ClusterBus::release_key(const std::string& key, const std::string& host_id) {
  std::lock_guard lock(command_mutex_);
  const std::string value = node_ + "/" + host_id;
  // The script compares the full node and host value, so one host cannot release another's key. A
  // failed release is not retried here.
  Reply reply(redisCommand(command_, "EVAL %s 1 %s %s", kReleaseScript, key_name(key).c_str(), value.c_str()));
  if (!reply) redisReconnect(command_);
}

std::optional<PairingLink::Holder> ClusterBus::key_holder(const std::string& key) {
  std::lock_guard lock(command_mutex_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Reply reply(redisCommand(command_, "GET %s", key_name(key).c_str()));
    if (!reply) {
      redisReconnect(command_);
      continue;
    }
    if (reply->type != REDIS_REPLY_STRING) return std::nullopt;
    std::string value(reply->str, reply->len);
    // Splits at the first slash: "n1/h7" yields node "n1" and host "h7". A missing key, a value
    // without a slash and an unreachable Redis all yield nullopt.
    auto slash = value.find('/');
    if (slash == std::string::npos) return std::nullopt;
    return Holder{value.substr(0, slash), value.substr(slash + 1)};
  }
  return std::nullopt;
}

void ClusterBus::to_node(const std::string& node, const json& message) {
  // The replace handler substitutes invalid UTF-8; by default dump would throw on it.
  publish(node_channel(node), message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void ClusterBus::to_room(const std::string& room, const json& message) {
  publish(std::string(kRoomPrefix) + room, message.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Callable from any thread and never waits for Redis, since the lock covers only access to the
// queue.
void ClusterBus::publish(std::string channel, std::string payload) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.emplace_back(std::move(channel), std::move(payload));
  }
  queue_ready_.notify_one();
}

// One connection publishes everything in order, pipelining whatever has queued up meanwhile.
void ClusterBus::publish_loop() {
  redisContext* context = nullptr;
  while (!stopping_) {
    std::deque<std::pair<std::string, std::string>> batch;
    {
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Takes the whole queue at once, so senders can go on queueing while this batch is on the
      // network.
      batch.swap(queue_);
    }
    if (!context) context = open_context();
    if (!context) {
      std::cerr << "voran-relay: Redis no disponible; se pierden " << batch.size() << " mensajes entre relays\n";
      continue;
    }
    for (auto& [channel, payload] : batch)
      redisAppendCommand(context, "PUBLISH %b %b", channel.data(), channel.size(), payload.data(), payload.size());
    // Each appended command owes one reply, and the first redisGetReply flushes them all. After a
    // failure the context is dropped and the batch is not resent; the next batch opens a new
    // connection.
    for (std::size_t i = 0; i < batch.size(); ++i) {
      void* reply = nullptr;
      if (redisGetReply(context, &reply) != REDIS_OK) {
        redisFree(context);
        context = nullptr;
        break;
      }
      freeReplyObject(reply);
    }
  }
  if (context) redisFree(context);
}

void ClusterBus::listen_loop() {
  while (!stopping_) {
    redisContext* context = open_context();
    if (!context) {
      std::unique_lock lock(stop_mutex_);
      stop_signal_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_.load(); });
      continue;
    }
    // Zero turns off the two-second limit from open_context; otherwise a quiet channel would look
    // like a broken connection.
    timeval forever{0, 0};
    redisSetTimeout(context, forever);
    listen_fd_ = context->fd;
    // Covers a stop() that ran before listen_fd_ was stored and so found no socket to shut down.
    if (stopping_) shutdown(context->fd, SHUT_RDWR);
    Reply subscribed(redisCommand(context, "SUBSCRIBE %s", node_channel(node_).c_str()));
    Reply patterns(redisCommand(context, "PSUBSCRIBE %s*", std::string(kRoomPrefix).c_str()));
    void* raw = nullptr;
    while (!stopping_ && subscribed && patterns && redisGetReply(context, &raw) == REDIS_OK) {
      Reply reply(raw);
      // ["message", channel, payload] or ["pmessage", pattern, channel, payload]
      if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 3) continue;
      const std::string kind(reply->element[0]->str, reply->element[0]->len);
      // The extra pattern element shifts the rest: the channel is at 1 and the payload at 2 for
      // "message", but at 2 and 3 for "pmessage".
      const std::size_t at = kind == "pmessage" ? 2 : 1;
      if (reply->elements <= at + 1) continue;
      const std::string channel(reply->element[at]->str, reply->element[at]->len);
      json message = json::parse(std::string_view(reply->element[at + 1]->str, reply->element[at + 1]->len), nullptr,
                                 false);
      // With exceptions off, parse returns a discarded value for bad JSON, which is no object and
      // is skipped here too.
      if (!message.is_object()) continue;
      try {
        // "voran:room:abc" reaches the rooms as "abc". The pattern matches every room, so this
        // relay also receives what it published itself.
        if (channel.starts_with(kRoomPrefix)) rooms_->on_link_message(channel.substr(kRoomPrefix.size()), message);
        else pairing_->on_link_message(message);
      } catch (const json::exception&) {
        // Anyone who can publish on our Redis could send this; it must not end the relay.
      }
    }
    // Cleared before redisFree closes the socket, so a later stop() does not shut down a reused
    // descriptor number.
    listen_fd_ = -1;
    redisFree(context);
  }
}

void ClusterBus::renew_loop() {
  std::unique_lock lock(stop_mutex_);
  while (!stop_signal_.wait_for(lock, kRenewEvery, [&] { return stopping_.load(); })) {
    // stop_mutex_ is not held during Redis calls, as the listener's retry wait needs it too.
    lock.unlock();
    for (const auto& [key, host_id] : pairing_->held_keys()) {
      // Locked per key rather than per round, so claims and lookups can get in between renewals.
      std::lock_guard command(command_mutex_);
      const std::string value = node_ + "/" + host_id;
      Reply reply(redisCommand(command_, "EVAL %s 1 %s %s %s", kRenewScript, key_name(key).c_str(), value.c_str(),
                               kLeaseMs));
      if (!reply) redisReconnect(command_);
    }
    lock.lock();
  }
}

}  // namespace voran::relay
