// Two voran-relay processes sharing a real redis-server (started by the test on loopback).
#include <gtest/gtest.h>

#include <fstream>

#include "relay_process.h"
#include "ws_client.h"

namespace voran::relay::testing {
namespace {

TEST(Cluster, GuestOnOneRelayReachesHostOnAnother) {
  RedisProcess redis;
  RelayProcess north({"--redis", redis.url()});
  RelayProcess south({"--redis", redis.url()});

  WsClient host(north.port());
  host.send({{"t", "host"}, {"key", "246810"}});
  host.expect("hosted");
  // The key is taken for every relay that shares the table.
  WsClient rival(south.port());
  rival.send({{"t", "host"}, {"key", "246810"}});
  EXPECT_NE(rival.expect("err")["reason"].get<std::string>().find("en uso"), std::string::npos);

  WsClient guest(south.port());
  guest.send({{"t", "join"}, {"key", "246810"}});
  guest.expect("joined");
  json peer = host.expect("peer");
  EXPECT_EQ(peer["ev"], "open");
  const std::string id = peer["id"];

  guest.send({{"t", "d"}, {"d", {{"t", "hello"}, {"name", "Ana"}}}});
  json in_host = host.expect("d");
  EXPECT_EQ(in_host["from"], id);
  EXPECT_EQ(in_host["d"]["name"], "Ana");
  for (int i = 0; i < 20; ++i) host.send({{"t", "d"}, {"to", id}, {"d", i}});
  for (int i = 0; i < 20; ++i) ASSERT_EQ(guest.expect("d")["d"], i);  // in order

  WsClient wrong(south.port());
  wrong.send({{"t", "join"}, {"key", "135791"}});
  wrong.expect("err");

  // The guest leaving is seen by the host; the host leaving sends bye to remote guests.
  WsClient second(south.port());
  second.send({{"t", "join"}, {"key", "246810"}});
  second.expect("joined");
  const std::string second_id = host.expect("peer")["id"];
  second.close();
  json left = host.expect("peer");
  EXPECT_EQ(left["id"], second_id);
  EXPECT_EQ(left["ev"], "close");

  host.close();
  guest.expect("bye");
  EXPECT_TRUE(guest.closed_by_relay());
  // Released: the key is free again on the other relay.
  bool hosted = false;
  for (int attempt = 0; attempt < 50 && !hosted; ++attempt) {
    rival.send({{"t", "host"}, {"key", "246810"}});
    hosted = rival.read()["t"] == "hosted";
    if (!hosted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(hosted);
}

TEST(Cluster, RoomMembersOnTwoRelaysSeeEachOthersOperationsAndPresence) {
  RedisProcess redis;
  TempDir data;
  const std::string project = data.path() + "/p.vrn";
  std::ofstream(project) << R"({"name":"Compartido"})";
  auto made = run_program(relay_binary(), {"rooms", "create", "--data", data.path(), "--name", "Sala", "--project", project});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string code = json::parse(made.out)["code"];
  // Both relays use one data folder (one machine); Redis carries the live part.
  RelayProcess north({"--redis", redis.url(), "--data", data.path()});
  RelayProcess south({"--redis", redis.url(), "--data", data.path()});

  WsClient ana(north.port()), ben(south.port());
  for (auto [client, name] : {std::pair{&ana, "Ana"}, std::pair{&ben, "Ben"}}) {
    client->send({{"t", "rm.join"}, {"code", code}, {"name", name}, {"dev", "mobile"}, {"os", "linux"}});
    client->expect("rm.joined");
  }
  auto next_of = [](WsClient& c, const std::string& type) {
    for (;;) {
      json f = c.read();
      if (f["t"] == type) return f;
    }
  };
  ana.send({{"t", "rm.live"}});
  next_of(ana, "rm.liveok");
  ben.send({{"t", "rm.live"}});
  next_of(ben, "rm.liveok");
  // Ana learns that Ben, on the other relay, is live.
  json lp;
  do lp = next_of(ana, "rm.lp");
  while (lp["list"].size() < 2);

  const json op = {{"t", "op"}, {"k", "anim"}, {"o", 3}, {"a", 1}};
  ana.send({{"t", "rm.op"}, {"op", op}});
  EXPECT_EQ(next_of(ana, "rm.ack")["s"], 1);
  json got = next_of(ben, "rm.op");
  EXPECT_EQ(got["s"], 1);
  EXPECT_EQ(got["op"], op);

  ben.send({{"t", "rm.eph"}, {"m", {{"t", "pin"}, {"a", "del"}, {"id", "n1"}}}});
  EXPECT_EQ(next_of(ana, "rm.eph")["m"]["id"], "n1");
}

}  // namespace
}  // namespace voran::relay::testing
