// Rooms through a real voran-relay and a real SQLite file: entry, download, the operation stream,
// restarts, catch-up, roles, pieces, administration.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "byte_codecs.h"
#include "relay_process.h"
#include "ws_client.h"

namespace voran::relay::testing {
namespace {

// Takes rooms through their whole life on a real database: the command line creates and changes
// them, while WebSocket clients enter, download the project, go live and send operations.
// run_rooms starts the relay binary as a separate process on the same data folder, so a running
// relay has to notice changes it didn't make itself. When a failure is expected it returns stderr
// as a JSON string, otherwise the parsed stdout. Clients enter first, by code or with saved
// credentials, and send `rm.live` before the tests expect operations. next_of skips the state and
// presence frames that can arrive in between.
json run_rooms(const std::vector<std::string>& args, int expected_status = 0) {
  std::vector<std::string> full = {"rooms"};
  full.insert(full.end(), args.begin(), args.end());
  auto result = run_program(relay_binary(), full);
  EXPECT_EQ(result.status, expected_status) << result.err;
  if (expected_status != 0) return json(result.err);
  return json::parse(result.out);
}

// Text that does not compress well, so the download needs several chunks.
std::string noise(std::size_t size) {
  std::string out;
  std::uint32_t x = 12345;
  while (out.size() < size) {
    // The multiplication wraps modulo 2^32, which is defined for unsigned types, and the fixed
    // seed gives the same text on each run. The next line drops the low 16 bits because the low
    // bits of such a generator repeat after short cycles.
    x = x * 1103515245u + 12345u;
    out.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[(x >> 16) % 36]);
  }
  return out;
}

// With 36 possible characters each one carries about 5.2 bits, so gzip can't bring 600000 of them
// much below 388,000 bytes. A pad that compressed well could fit in one chunk and leave the
// reassembly untested.
const json kProject = {{"name", "Demo sala"}, {"layouts", json::array({{{"id", 1}, {"name", "Nivel"}}})},
                       {"pad", noise(600000)}};

// Creates a room through the command line before a relay runs. Tests declare it ahead of the
// RelayProcess, so it's destroyed after the relay object and the data folder outlives it.
struct Room {
  TempDir data;
  std::string id, code;

  explicit Room(const std::string& role = "designer") {
    const std::string path = data.path() + "/project.vrn";
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before the command below reads it.
    std::ofstream(path) << kProject.dump();
    json made = run_rooms({"create", "--data", data.path(), "--name", "Equipo", "--project", path, "--role", role});
    id = made["room"];
    code = made["code"];
  }
};

struct Saved {
  std::string room, member, token;
};

// Enters as a member and reads both answers to the join. The client isn't live yet: the tests send
// `rm.live` separately. Others entering later can still queue state or presence frames on it,
// which next_of skips.
Saved enter_by_code(WsClient& client, const std::string& code, const std::string& name) {
  client.send({{"t", "rm.join"}, {"code", code}, {"name", name}, {"dev", "mobile"}, {"os", "android"}, {"did", "d1"}});
  json joined = client.expect("rm.joined");
  client.expect("rm.state");
  return {joined["room"], joined["member"], joined["token"]};
}

// Returns the first answer unchecked, because callers expect `rm.joined` or `rm.err`. After a
// successful entry `rm.state` is still unread, unlike with enter_by_code.
json enter_saved(WsClient& client, const Saved& saved) {
  client.send({{"t", "rm.enter"}, {"room", saved.room}, {"member", saved.member}, {"token", saved.token},
               {"dev", "mobile"}, {"os", "ios"}});
  return client.read();
}

// Reads frames until one of `type`, skipping presence and state updates.
json next_of(WsClient& client, const std::string& type) {
  for (;;) {
    json frame = client.read();
    if (frame["t"] == type) return frame;
    const std::string t = frame["t"];
    // Throws on other types instead of skipping them, so a refusal that arrives where an `rm.ack`
    // was awaited ends the test and shows its text.
    if (t != "rm.state" && t != "rm.lp") throw std::runtime_error("expected " + type + ", got " + frame.dump());
  }
}

// Each `n` gets its own key and value, such as `O:1:4` with x = 4, so operations don't overwrite
// one another and a received one can be matched to its number.
json op_of(int n) { return {{"t", "op"}, {"k", "ents"}, {"up", json::array({{{"key", "O:1:" + std::to_string(n)}, {"v", {{"x", n}}}}})}}; }

TEST(Rooms, EnteringByCodeDownloadsTheProjectWithItsChecksumAndGoesLive) {
  Room room;
  RelayProcess relay({"--data", room.data.path()});
  WsClient ana(relay.port());
  // The code goes out with a space in the middle and the name with blanks around it; the room must
  // still be found and the member listed as plain `Ana`.
  ana.send({{"t", "rm.join"}, {"code", room.code.substr(0, 3) + " " + room.code.substr(3)}, {"name", "  Ana "},
            {"dev", "mobile"}, {"os", "android"}, {"did", "d1"}});
  json joined = ana.expect("rm.joined");
  EXPECT_EQ(joined["room"], room.id);
  EXPECT_EQ(joined["name"], "Equipo");
  EXPECT_EQ(joined["token"].get<std::string>().size(), 64u);
  json state = ana.expect("rm.state")["room"];
  EXPECT_EQ(state["state"], "active");
  EXPECT_EQ(state["project"]["name"], "Demo sala");
  EXPECT_EQ(state["you"]["role"], "designer");
  EXPECT_EQ(state["members"][0]["name"], "Ana");
  EXPECT_EQ(state["members"][0]["online"], true);
  EXPECT_EQ(state["members"][0]["idx"], 1);

  ana.send({{"t", "rm.pget"}});
  json meta = ana.expect("rm.pmeta");
  EXPECT_EQ(meta["enc"], "gzip");
  EXPECT_EQ(meta["rev"], 1);
  EXPECT_GE(meta["n"], 2);
  std::string joined_bytes;
  for (int i = 0; i < meta["n"].get<int>(); ++i) {
    json chunk = ana.expect("rm.pchunk");
    ASSERT_EQ(chunk["i"], i);
    // Chunks are slices of one gzip stream, so they're joined in order before anything is
    // unpacked. `sha` covers these compressed bytes, not the JSON.
    joined_bytes += *base64url_decode(chunk["d"].get<std::string>());
  }
  ana.expect("rm.pdone");
  EXPECT_EQ(sha256_hex(joined_bytes), meta["sha"]);
  EXPECT_EQ(json::parse(*gzip_decompress(joined_bytes, 1 << 24)), kProject);

  ana.send({{"t", "rm.live"}});
  json live = next_of(ana, "rm.liveok");
  EXPECT_EQ(live["seq"], 0);
  EXPECT_EQ(live["list"][0]["name"], "Ana");
  // The token itself is never stored, only its digest.
  std::ifstream file(room.data.path() + "/rooms.sqlite", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(file)), {});
  // In WAL mode recent commits can sit in this file until a checkpoint copies them to the main
  // one, so searching only the main file could miss a stored token.
  std::ifstream wal(room.data.path() + "/rooms.sqlite-wal", std::ios::binary);
  raw.append((std::istreambuf_iterator<char>(wal)), {});
  EXPECT_EQ(raw.find(joined["token"].get<std::string>()), std::string::npos);
}

TEST(Rooms, RefusedEntriesNameTheirReason) {
  Room room;
  RelayProcess relay({"--data", room.data.path()});
  struct Case {
    const char* what;
    json frame;
    const char* reason_part;
    // Expected to be set when the room or the member doesn't exist, and absent or false when only
    // the code, name or token is wrong.
    bool gone;
    bool name_field;
  };
  const std::vector<Case> cases = {
      {"wrong code", {{"t", "rm.join"}, {"code", "000000"}, {"name", "Ana"}}, "código", false, false},
      {"five digits", {{"t", "rm.join"}, {"code", "12345"}, {"name", "Ana"}}, "6 dígitos", false, false},
      {"empty name", {{"t", "rm.join"}, {"code", room.code}, {"name", "   "}}, "nombre", false, true},
      {"long name", {{"t", "rm.join"}, {"code", room.code}, {"name", std::string(41, 'n')}}, "40", false, true},
      {"unknown room", {{"t", "rm.enter"}, {"room", "r_nope"}, {"member", "u_x"}, {"token", "t"}}, "ya no existe", true, false},
      {"forged member", {{"t", "rm.enter"}, {"room", room.id}, {"member", "u_forged"}, {"token", "t"}}, "miembro", true, false},
  };
  WsClient client(relay.port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    client.send(c.frame);
    json err = client.expect("rm.err");
    EXPECT_NE(err["reason"].get<std::string>().find(c.reason_part), std::string::npos) << err;
    EXPECT_EQ(err.value("gone", false), c.gone);
    EXPECT_EQ(err.contains("ctx") && err["ctx"]["field"] == "name", c.name_field);
  }
  // A real member with a stale token is refused without `gone`.
  WsClient ana(relay.port());
  Saved saved = enter_by_code(ana, room.code, "Ana");
  WsClient thief(relay.port());
  // The false token has the same 64 characters as a real one, so it's refused for its value and
  // not for its length.
  json err = enter_saved(thief, {saved.room, saved.member, std::string(64, '0')});
  EXPECT_EQ(err["t"], "rm.err");
  EXPECT_FALSE(err.value("gone", false));
  // Nothing inside the room works before entering.
  thief.send({{"t", "rm.op"}, {"op", op_of(1)}});
  EXPECT_EQ(thief.expect("rm.err")["reason"], "Primero entra a una sala");
}

TEST(Rooms, OperationsAreNumberedFannedOutAndSurviveARestartWithCatchUp) {
  Room room;
  const std::uint16_t port = free_port();
  Saved ana_saved, ben_saved;
  {
    RelayProcess relay({"--data", room.data.path()}, port);
    WsClient ana(port), ben(port);
    ana_saved = enter_by_code(ana, room.code, "Ana");
    ben_saved = enter_by_code(ben, room.code, "Ben");
    ana.send({{"t", "rm.live"}});
    next_of(ana, "rm.liveok");
    ben.send({{"t", "rm.live"}});
    next_of(ben, "rm.liveok");
    for (int n = 1; n <= 3; ++n) {
      ana.send({{"t", "rm.op"}, {"op", op_of(n)}});
      EXPECT_EQ(next_of(ana, "rm.ack")["s"], n);
      json got = next_of(ben, "rm.op");
      EXPECT_EQ(got["s"], n);
      EXPECT_EQ(got["op"], op_of(n));
    }
    // Ben's last number is 3. Operations 4 and 5 come while he's away, and after the restart
    // `since` 3 must bring him just those two.
    ben.close();  // Ben goes away; Ana keeps working
    for (int n = 4; n <= 5; ++n) {
      ana.send({{"t", "rm.op"}, {"op", op_of(n)}});
      EXPECT_EQ(next_of(ana, "rm.ack")["s"], n);
    }
    EXPECT_EQ(relay.stop(), 0);
  }
  RelayProcess relay({"--data", room.data.path()}, port);
  WsClient ben(port);
  json joined = enter_saved(ben, ben_saved);
  ASSERT_EQ(joined["t"], "rm.joined") << joined;
  EXPECT_EQ(joined["member"], ben_saved.member);
  next_of(ben, "rm.state");
  ben.send({{"t", "rm.live"}, {"since", 3}});
  json missed = next_of(ben, "rm.ops");
  ASSERT_EQ(missed["list"].size(), 2u);
  EXPECT_EQ(missed["list"][0]["s"], 4);
  EXPECT_EQ(missed["list"][1]["op"], op_of(5));
  EXPECT_EQ(next_of(ben, "rm.liveok")["seq"], 5);

  // A newcomer without `since` gets everything after the project.
  WsClient cleo(port);
  enter_by_code(cleo, room.code, "Cleo");
  cleo.send({{"t", "rm.live"}});
  EXPECT_EQ(next_of(cleo, "rm.ops")["list"].size(), 5u);
  EXPECT_EQ(next_of(cleo, "rm.liveok")["seq"], 5);

  WsClient ana(port);
  ASSERT_EQ(enter_saved(ana, ana_saved)["t"], "rm.joined");
  ana.send({{"t", "rm.live"}, {"since", 5}});
  next_of(ana, "rm.liveok");
  ana.send({{"t", "rm.op"}, {"op", op_of(6)}});
  EXPECT_EQ(next_of(ana, "rm.ack")["s"], 6);
  EXPECT_EQ(next_of(ben, "rm.op")["s"], 6);
  EXPECT_EQ(next_of(cleo, "rm.op")["s"], 6);

  // A `since` the room never gave, or from before the project, asks for a reload.
  WsClient late(port);
  enter_by_code(late, room.code, "Dani");
  late.send({{"t", "rm.live"}, {"since", 99}});
  next_of(late, "rm.resnap");
  json listed = run_rooms({"list", "--data", room.data.path()});
  EXPECT_EQ(listed[0]["seq"], 6);
  // Ana and Ben each entered twice, but coming back with saved credentials adds no member: Ana,
  // Ben, Cleo and Dani make 4.
  EXPECT_EQ(listed[0]["members"], 4);
}

TEST(Rooms, RolesDecideWhatIsStoredAndChangesReachMembersLive) {
  Room room;
  RelayProcess relay({"--data", room.data.path()});
  WsClient ana(relay.port()), ben(relay.port());
  enter_by_code(ana, room.code, "Ana");
  Saved ben_saved = enter_by_code(ben, room.code, "Ben");
  for (WsClient* c : {&ana, &ben}) {
    c->send({{"t", "rm.live"}});
    next_of(*c, "rm.liveok");
  }
  // A designer may send sprites and objects, not logic.
  const json logic = {{"t", "op"}, {"k", "ents"}, {"up", json::array({{{"key", "E:1:2"}, {"v", 1}}})}};
  ben.send({{"t", "rm.op"}, {"op", logic}});
  EXPECT_EQ(next_of(ben, "rm.rej")["msg"], "Tu rol en la sala no puede hacer ese cambio");
  ben.send({{"t", "rm.op"}, {"op", "not an object"}});
  next_of(ben, "rm.rej");

  run_rooms({"role", room.id, ben_saved.member, "audio", "--data", room.data.path()});
  json state;
  // State frames with the old role may still be queued, and the change comes from another process,
  // so this reads on until the new role shows up.
  do state = next_of(ben, "rm.state");
  while (state["room"]["you"]["role"] != "audio");
  ben.send({{"t", "rm.op"}, {"op", op_of(1)}});
  next_of(ben, "rm.rej");

  run_rooms({"role", room.id, ben_saved.member, "guest", "--data", room.data.path()});
  do state = next_of(ben, "rm.state");
  while (state["room"]["you"]["role"] != "guest");
  ben.send({{"t", "rm.pget"}});
  next_of(ben, "rm.err");

  // Nothing of the refused changes was stored or reached Ana.
  ana.send({{"t", "rm.op"}, {"op", op_of(9)}});
  // Number 1 proves it for Ben's three refused operations, as each stored one would have taken a
  // number.
  EXPECT_EQ(next_of(ana, "rm.ack")["s"], 1);

  run_rooms({"state", room.id, "paused", "--data", room.data.path()});
  // Pausing sends `rm.closing` and then a state frame, but the connection stays open: the
  // operation below still gets its `rm.rej`. Deleting the room, further down, closes it.
  EXPECT_EQ(next_of(ana, "rm.closing")["st"], "paused");
  EXPECT_EQ(next_of(ana, "rm.state")["room"]["state"], "paused");
  ana.send({{"t", "rm.op"}, {"op", op_of(10)}});
  next_of(ana, "rm.rej");

  run_rooms({"delete", room.id, "--data", room.data.path()});
  json gone = next_of(ana, "rm.err");
  EXPECT_TRUE(gone["gone"]);
  EXPECT_TRUE(ana.closed_by_relay());
}

TEST(Rooms, LargeOperationArrivesInThreePiecesAndBadPiecesStoreNothing) {
  Room room;
  RelayProcess relay({"--data", room.data.path(), "--op-piece-timeout", "1"});
  WsClient ana(relay.port()), ben(relay.port());
  enter_by_code(ana, room.code, "Ana");
  enter_by_code(ben, room.code, "Ben");
  for (WsClient* c : {&ana, &ben}) {
    c->send({{"t", "rm.live"}});
    next_of(*c, "rm.liveok");
  }
  json big = {{"t", "op"}, {"k", "anim"}, {"o", 1}, {"a", 2}, {"fr", std::string(1999950, 'f')}};
  std::string text = big.dump();
  // Corrects the filler for the JSON around it. The first text has 1999950 + 41 = 1999991
  // characters, so the filler becomes 1999950 + 2000000 - 1999991 = 1999959 and the whole text is
  // exactly 2000000.
  big["fr"] = std::string(1999950 + 2000000 - text.size(), 'f');
  text = big.dump();
  ASSERT_EQ(text.size(), 2000000u);

  // Out of order: piece 1 first.
  ana.send({{"t", "rm.opx"}, {"id", "abc123"}, {"i", 1}, {"n", 3}, {"d", text.substr(700000, 700000)}});
  next_of(ana, "rm.rej");
  // Never completed: refused after the time-out.
  ana.send({{"t", "rm.opx"}, {"id", "zzz999"}, {"i", 0}, {"n", 3}, {"d", text.substr(0, 700000)}});
  EXPECT_NE(next_of(ana, "rm.rej")["msg"].get<std::string>().find("completa"), std::string::npos);

  // The pieces hold 700000, 700000 and 600000 characters; for the last, substr starts at 1400000
  // and stops at the end of the text.
  for (int i = 0; i < 3; ++i)
    ana.send({{"t", "rm.opx"}, {"id", "q1w2e3"}, {"i", i}, {"n", 3}, {"d", text.substr(i * 700000, 700000)}});
  EXPECT_EQ(next_of(ana, "rm.ack")["s"], 1);
  json got = next_of(ben, "rm.op");
  EXPECT_EQ(got["s"], 1);
  EXPECT_EQ(got["op"].dump(), text);
}

TEST(Rooms, EphemeralMessagesCarryTheSendersRealIdentity) {
  Room room;
  RelayProcess relay({"--data", room.data.path()});
  WsClient ana(relay.port()), ben(relay.port());
  Saved ana_saved = enter_by_code(ana, room.code, "Ana");
  enter_by_code(ben, room.code, "Ben");
  // `by` names a made-up member. The relay must replace it with Ana's id and add her name, while
  // `text` goes through as sent. Neither client has sent `rm.live`, so entering is enough for
  // these messages.
  ana.send({{"t", "rm.eph"}, {"m", {{"t", "pin"}, {"a", "add"}, {"pin", {{"id", "n1"}, {"by", "u_forged"}, {"text", "mira"}}}}}});
  json pin = next_of(ben, "rm.eph")["m"]["pin"];
  EXPECT_EQ(pin["by"], ana_saved.member);
  EXPECT_EQ(pin["name"], "Ana");
  EXPECT_EQ(pin["text"], "mira");
  EXPECT_EQ(pin["age"], 0);
}

TEST(RoomsAdmin, CommandsManageRoomsAndRefuseBadInput) {
  TempDir data;
  const std::string good = data.path() + "/p.vrn", bad = data.path() + "/bad.vrn";
  std::ofstream(good) << R"({"name":"Juego"})";
  std::ofstream(bad) << "{not json";
  json made = run_rooms({"create", "--data", data.path(), "--name", "Sala 1", "--project", good});
  EXPECT_TRUE(made["room"].get<std::string>().starts_with("r_"));
  EXPECT_EQ(made["code"].get<std::string>().size(), 6u);
  EXPECT_EQ(made["code"].get<std::string>().find_first_not_of("0123456789"), std::string::npos);

  run_rooms({"create", "--data", data.path(), "--name", "Rota", "--project", bad}, 1);
  run_rooms({"create", "--data", data.path(), "--name", "X", "--role", "king"}, 1);
  json listed = run_rooms({"list", "--data", data.path()});
  ASSERT_EQ(listed.size(), 1u);  // the failed creations left nothing behind
  EXPECT_EQ(listed[0]["name"], "Sala 1");
  EXPECT_EQ(listed[0]["role"], "designer");

  EXPECT_EQ(run_rooms({"members", made["room"], "--data", data.path()}), json::array());
  run_rooms({"role", made["room"], "u_nobody", "admin", "--data", data.path()}, 1);
  run_rooms({"members", "r_nope", "--data", data.path()}, 1);
  // Names with quotes and SQL in them are only data.
  json odd = run_rooms({"create", "--data", data.path(), "--name", "x'); DROP TABLE rooms; --"});
  EXPECT_EQ(run_rooms({"list", "--data", data.path()}).size(), 2u);
  EXPECT_EQ(run_rooms({"delete", odd["room"], "--data", data.path()})["deleted"], true);
  EXPECT_EQ(run_rooms({"list", "--data", data.path()}).size(), 1u);
}

}  // namespace
}  // namespace voran::relay::testing

namespace voran::relay::testing {
namespace {

TEST(Rooms, MalformedRoomFramesAreRefusedAndStoreNothing) {
  Room room;
  RelayProcess relay({"--data", room.data.path()});
  WsClient ana(relay.port());
  enter_by_code(ana, room.code, "Ana");
  // A `since` that isn't a number isn't an error: the answer is `rm.liveok`, as if none had been
  // given.
  ana.send({{"t", "rm.live"}, {"since", "yesterday"}});
  next_of(ana, "rm.liveok");
  // Covers missing fields, wrong types at several depths and piece counts or indexes out of range.
  // One connection sends them all, so each frame also checks that the one before left it usable.
  const std::vector<json> bad = {
      {{"t", "rm.op"}},
      {{"t", "rm.op"}, {"op", json::array({1, 2})}},
      {{"t", "rm.op"}, {"op", {{"k", 5}}}},
      {{"t", "rm.op"}, {"op", {{"k", "del"}, {"kind", 5}}}},
      {{"t", "rm.op"}, {"op", {{"k", "ents"}, {"up", "everything"}}}},
      {{"t", "rm.op"}, {"op", {{"k", "ents"}, {"up", json::array({{{"key", 7}}})}}}},
      {{"t", "rm.opx"}, {"id", "a"}, {"i", -1}, {"n", 3}, {"d", "x"}},
      {{"t", "rm.opx"}, {"id", "a"}, {"i", 0}, {"n", 100000}, {"d", "x"}},
      {{"t", "rm.opx"}, {"id", "a"}, {"i", 0}, {"n", 1}, {"d", 42}},
      {{"t", "rm.opx"}, {"id", "b"}, {"i", 0}, {"n", 1}, {"d", "{not json"}},
      {{"t", "rm.eph"}},
      {{"t", "rm.eph"}, {"m", {{"t", 1}, {"a", {{"x", 1}}}, {"pin", "p"}}}},
      {{"t", "rm.join"}, {"code", 123456}, {"name", "Otra"}},
  };
  for (const auto& frame : bad) {
    SCOPED_TRACE(frame.dump());
    ana.send(frame);
    json answer;
    // Read by hand because next_of waits for one type, and here both `rm.rej` and `rm.err` are
    // accepted.
    do answer = ana.read();
    while (answer["t"] == "rm.lp" || answer["t"] == "rm.state");
    EXPECT_TRUE(answer["t"] == "rm.rej" || answer["t"] == "rm.err") << answer;
  }
  ana.send({{"t", "rm.op"}, {"op", op_of(1)}});
  EXPECT_EQ(next_of(ana, "rm.ack")["s"], 1);  // nothing before it was stored
}

}  // namespace
}  // namespace voran::relay::testing
