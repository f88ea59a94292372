// Session pairing through a real voran-relay on loopback: hosts, guests, forwarding, keys.
#include <gtest/gtest.h>

#include "relay_process.h"
#include "ws_client.h"

namespace voran::relay::testing {
namespace {

// Connects hosts and guests to a real relay and checks who receives what: forwarded messages,
// departures, kicks, key changes, refused frames and the limit on wrong keys. Most tests start
// from open_session, which hosts a key, joins a guest and reads the frames this causes on both
// sides. It keeps the guest id from the host's `peer`, because a host must name its guest when it
// sends or kicks. Frames on a client are read in order, so a later successful join is followed by
// reading its `peer` off the host. Where nothing should arrive, sync() must come back empty.
struct Session {
  WsClient host;
  WsClient guest;
  std::string guest_id;
};

// A host holding `key` and one guest joined to it.
std::unique_ptr<Session> open_session(const RelayProcess& relay, const std::string& key) {
  // Braces build both clients in place inside the Session, so WsClient needs no copy or move;
  // std::make_unique would need one, as it takes its arguments by reference.
  auto session = std::unique_ptr<Session>(new Session{WsClient(relay.port()), WsClient(relay.port()), {}});
  session->host.send({{"t", "host"}, {"key", key}});
  EXPECT_EQ(session->host.expect("hosted")["key"], key);
  session->guest.send({{"t", "join"}, {"key", key}});
  session->guest.expect("joined");
  json peer = session->host.expect("peer");
  EXPECT_EQ(peer["ev"], "open");
  session->guest_id = peer["id"];
  return session;
}

TEST(Pairing, GuestAndHostExchangeSessionMessagesBothWays) {
  RelayProcess relay({});
  auto s = open_session(relay, "123456");

  s->guest.send({{"t", "d"}, {"d", {{"t", "hello"}, {"v", 2}, {"name", "Ana"}}}});
  json in_host = s->host.expect("d");
  EXPECT_EQ(in_host["from"], s->guest_id);
  EXPECT_EQ(in_host["d"]["name"], "Ana");

  s->host.send({{"t", "d"}, {"to", s->guest_id}, {"d", {{"t", "ack"}}}});
  EXPECT_EQ(s->guest.expect("d")["d"], json({{"t", "ack"}}));

  // A second guest gets its own id; the host's messages reach only the guest it names.
  WsClient second(relay.port());
  second.send({{"t", "join"}, {"key", "123456"}});
  second.expect("joined");
  std::string second_id = s->host.expect("peer")["id"];
  EXPECT_NE(second_id, s->guest_id);
  s->host.send({{"t", "d"}, {"to", second_id}, {"d", {{"n", 2}}}});
  EXPECT_EQ(second.expect("d")["d"]["n"], 2);
  EXPECT_TRUE(s->guest.sync().empty());

  // A guest leaving is announced to the host.
  second.close();
  json left = s->host.expect("peer");
  EXPECT_EQ(left["id"], second_id);
  EXPECT_NE(left["ev"], "open");
}

TEST(Pairing, HostLeavingSendsByeToItsGuests) {
  RelayProcess relay({});
  auto s = open_session(relay, "222333");
  s->host.close();
  s->guest.expect("bye");
  EXPECT_TRUE(s->guest.closed_by_relay());
}

TEST(Pairing, KickClosesOnlyTheNamedGuestOfThatHost) {
  RelayProcess relay({});
  auto a = open_session(relay, "111111");
  auto b = open_session(relay, "999999");
  // Host A cannot kick host B's guest, nor send to it.
  a->host.send({{"t", "kick"}, {"id", b->guest_id}});
  a->host.send({{"t", "d"}, {"to", b->guest_id}, {"d", {{"x", 1}}}});
  // Host A and the other guest are on different connections. Without this sync, the empty result
  // below could mean only that the relay hadn't read A's two frames yet.
  a->host.sync();
  EXPECT_TRUE(b->guest.sync().empty());

  a->host.send({{"t", "kick"}, {"id", a->guest_id}});
  EXPECT_EQ(a->host.expect("peer")["id"], a->guest_id);
  a->guest.expect("bye");
  EXPECT_TRUE(a->guest.closed_by_relay());
}

TEST(Pairing, KeyStillHeldIsInUseUntilItsHostLeaves) {
  RelayProcess relay({});
  WsClient first(relay.port());
  first.send({{"t", "host"}, {"key", "454545"}});
  first.expect("hosted");

  WsClient second(relay.port());
  second.send({{"t", "host"}, {"key", "454545"}});
  EXPECT_NE(second.expect("err")["reason"].get<std::string>().find("en uso"), std::string::npos);

  first.close();
  // The host page retries on "en uso"; once the relay has seen the close, the key is free.
  bool hosted = false;
  // At most 50 tries with 50 ms between them, so about 2.5 seconds, because the relay may still
  // hold the key when the first tries arrive.
  for (int attempt = 0; attempt < 50 && !hosted; ++attempt) {
    second.send({{"t", "host"}, {"key", "454545"}});
    // Uses read() and not expect(), since `err` is as valid an answer as `hosted` until the key is
    // free.
    json answer = second.read();
    hosted = answer["t"] == "hosted";
    if (!hosted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(hosted);
}

TEST(Pairing, RekeyMovesTheSessionAndKeepsItsGuests) {
  RelayProcess relay({});
  auto s = open_session(relay, "100200");
  WsClient other(relay.port());
  other.send({{"t", "host"}, {"key", "300400"}});
  other.expect("hosted");

  // The refused rekey must cost the host nothing: the next one, sent on the same connection,
  // succeeds.
  s->host.send({{"t", "rekey"}, {"key", "300400"}});
  EXPECT_NE(s->host.expect("err")["reason"].get<std::string>().find("en uso"), std::string::npos);

  s->host.send({{"t", "rekey"}, {"key", "500600"}});
  EXPECT_EQ(s->host.expect("hosted")["key"], "500600");

  WsClient late(relay.port());
  late.send({{"t", "join"}, {"key", "100200"}});
  late.expect("err");
  late.send({{"t", "join"}, {"key", "500600"}});
  late.expect("joined");
  // Takes the newcomer's `peer` off the host, so that the guest's message is the next frame to
  // read.
  s->host.expect("peer");
  // The guest that joined with the old key still reaches the host.
  s->guest.send({{"t", "d"}, {"d", 7}});
  EXPECT_EQ(s->host.expect("d")["d"], 7);
}

TEST(Pairing, RefusedFramesAnswerAnErrorAndLeaveTheConnectionUsable) {
  RelayProcess relay({});
  struct Case {
    const char* what;
    std::string text;
    bool binary = false;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{nope"},
      {"a JSON array", "[1,2]"},
      {"no type", R"({"key":"123456"})"},
      {"a type that is not text", R"({"t":5})"},
      {"unknown type", R"({"t":"teleport"})"},
      {"guest message before joining", R"({"t":"d","d":{}})"},
      {"kick before hosting", R"({"t":"kick","id":"g1"})"},
      {"key with letters", R"({"t":"host","key":"12a456"})"},
      {"key too short", R"({"t":"join","key":"12345"})"},
      {"room frame on a session", R"({"t":"rm.op","op":{}})"},
      {"binary frame", "\x01\x02", true},
  };
  // One connection serves all the cases, so each answer also shows that the refusal before it left
  // the connection open.
  WsClient client(relay.port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.binary) client.send_binary(c.text);
    else client.send_text(c.text);
    json answer = client.read();
    EXPECT_EQ(answer["t"], "err");
    EXPECT_FALSE(answer["reason"].get<std::string>().empty());
  }
  client.send({{"t", "host"}, {"key", "777888"}});
  client.expect("hosted");
  client.send({{"t", "join"}, {"key", "777888"}});  // a host cannot also be a guest
  client.expect("err");
  client.send({{"t", "d"}, {"d", 1}});  // a host's message must name its guest
  client.expect("err");
}

// Payloads travel as sent (any JSON value, any spacing); a malformed frame from a paired peer is
// refused and reaches no one.
TEST(Pairing, PayloadsOfEveryKindCrossUnchangedAndMalformedOnesStop) {
  RelayProcess relay({});
  auto s = open_session(relay, "246810");
  // 18446744073709551615 is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold
  // exactly, so it shows up a relay that converts numbers on the way.
  const std::vector<std::string> payloads = {
      R"({ "t" : "hello", "v" : [1, 2.5, -3e2, {"x": null}], "name" : "Añ\u00f1a \"q\" }" })",
      R"([true, false, null, "", [], {}])",
      R"("texto con \n y \u20ac")",
      "18446744073709551615",
      "-0.125",
      "null",
  };
  for (const auto& payload : payloads) {
    SCOPED_TRACE(payload);
    // The frame is glued together as text, because building it with json would normalise the
    // spacing, escapes and number forms under test.
    s->host.send_text(R"({"t":"d","to":")" + s->guest_id + R"(","d":)" + payload + "}");
    EXPECT_EQ(s->guest.expect("d")["d"], json::parse(payload));
    // Here `d` comes before `t`, so the relay can't count on the order of the members.
    s->guest.send_text(R"({"d":)" + payload + R"(,"t":"d"})");
    json in_host = s->host.expect("d");
    EXPECT_EQ(in_host["from"], s->guest_id);
    EXPECT_EQ(in_host["d"], json::parse(payload));
  }
  // In turn: an empty array element, an outer object left open because the only closing brace ends
  // `d`, and half of a surrogate pair with no partner.
  const std::vector<std::string> malformed = {
      R"({"t":"d","to":")" + s->guest_id + R"(","d":[1,,2]})",
      R"({"t":"d","to":")" + s->guest_id + R"(","d":{"a":1})",
      R"({"t":"d","to":")" + s->guest_id + R"(","d":"\ud800"})",
  };
  for (const auto& frame : malformed) {
    SCOPED_TRACE(frame);
    s->host.send_text(frame);
    EXPECT_EQ(s->host.expect("err")["reason"], "Mensaje no válido: se esperaba un objeto JSON");
  }
  s->guest.send_text(R"({"t":"d","d":{"a":1}})");
  EXPECT_EQ(s->host.expect("d")["d"], json({{"a", 1}}));
  s->host.send_text(R"({"t":"d","to":")" + s->guest_id + R"("})");
  EXPECT_EQ(s->host.expect("err")["reason"], "Mensaje «d» incompleto");
  // Covers the three malformed frames and the one without `d`: the guest received none of them.
  EXPECT_TRUE(s->guest.sync().empty());
}

TEST(Pairing, GuessingKeysIsThrottledPerAddress) {
  RelayProcess relay({"--guess-limit", "3"});
  WsClient host(relay.port());
  host.send({{"t", "host"}, {"key", "654321"}});
  host.expect("hosted");
  WsClient guesser(relay.port());
  // Three misses reach the limit of 3 and still get the ordinary answer, which names the key.
  for (const char* key : {"000001", "000002", "000003"}) {
    guesser.send({{"t", "join"}, {"key", key}});
    EXPECT_NE(guesser.expect("err")["reason"].get<std::string>().find(key), std::string::npos);
  }
  // Even the right key is refused now, from a new connection too.
  WsClient again(relay.port());
  // The host is connected and the key is right, so the refusal comes from the count of misses.
  again.send({{"t", "join"}, {"key", "654321"}});
  EXPECT_NE(again.expect("err")["reason"].get<std::string>().find("Demasiados intentos"), std::string::npos);
}

}  // namespace
}  // namespace voran::relay::testing
