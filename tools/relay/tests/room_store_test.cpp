// The room store against a real SQLite file: operations stored together in one transaction.
#include <gtest/gtest.h>

#include "relay_process.h"
#include "room_store.h"

namespace voran::relay::testing {
namespace {

std::unique_ptr<RoomStore> open_store(const TempDir& dir) {
  auto store = RoomStore::open(dir.path());
  EXPECT_TRUE(store.has_value()) << (store ? "" : store.error());
  return std::move(*store);
}

std::vector<std::string> texts_after(RoomStore& store, const std::string& room, std::int64_t since) {
  std::vector<std::string> out;
  std::int64_t expected = since;
  for (const auto& op : store.ops_after(room, since, 100)) {
    EXPECT_EQ(op.s, ++expected) << "numbers without gaps in " << room;
    out.push_back(op.op);
  }
  return out;
}

// Several rooms interleaved in one lot, one of them paused and one gone: each active room numbers
// its operations in arrival order, the others refuse only their own, and a reopened file holds
// exactly what was acknowledged and goes on from there.
TEST(RoomStore, OperationsStoredTogetherKeepEachRoomsOrderAndSurviveReopening) {
  TempDir dir;
  std::string a, b, paused;
  {
    auto store = open_store(dir);
    a = store->create_room("A", "designer")->id;
    b = store->create_room("B", "designer")->id;
    paused = store->create_room("P", "designer")->id;
    ASSERT_TRUE(store->set_state(paused, "paused"));
    ASSERT_EQ(store->append_op(a, "u_1", R"({"n":"a0"})"), 1);

    const auto results = store->append_ops({{a, "u_1", R"({"n":"a1"})"},
                                            {b, "u_2", R"({"n":"b1"})"},
                                            {paused, "u_3", R"({"n":"p1"})"},
                                            {a, "u_2", R"({"n":"a2"})"},
                                            {"r_gone", "u_3", R"({"n":"g1"})"},
                                            {b, "u_1", R"({"n":"b2"})"},
                                            {a, "u_1", R"({"n":"a3"})"}});
    ASSERT_EQ(results.size(), 7u);
    const std::vector<std::int64_t> numbers = {2, 1, -1, 3, -1, 2, 4};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (numbers[i] < 0) {
        ASSERT_FALSE(results[i].has_value()) << i;
        EXPECT_EQ(results[i].error(), "La sala no está activa: tu cambio no se guardó");
      } else {
        ASSERT_TRUE(results[i].has_value()) << i;
        EXPECT_EQ(*results[i], numbers[i]) << i;
      }
    }
  }
  auto store = open_store(dir);
  EXPECT_EQ(texts_after(*store, a, 0),
            (std::vector<std::string>{R"({"n":"a0"})", R"({"n":"a1"})", R"({"n":"a2"})", R"({"n":"a3"})"}));
  EXPECT_EQ(texts_after(*store, b, 0), (std::vector<std::string>{R"({"n":"b1"})", R"({"n":"b2"})"}));
  EXPECT_TRUE(texts_after(*store, paused, 0).empty());
  EXPECT_EQ(store->room(a)->seq, 4);
  EXPECT_EQ(store->room(paused)->seq, 0);

  // The next lot, and a single operation, go on from the stored numbers.
  const auto next = store->append_ops({{b, "u_1", R"({"n":"b3"})"}, {a, "u_1", R"({"n":"a4"})"}});
  ASSERT_TRUE(next[0].has_value() && next[1].has_value());
  EXPECT_EQ(*next[0], 3);
  EXPECT_EQ(*next[1], 5);
  EXPECT_EQ(store->append_op(a, "u_2", R"({"n":"a5"})"), 6);
  EXPECT_EQ(texts_after(*store, a, 4), (std::vector<std::string>{R"({"n":"a4"})", R"({"n":"a5"})"}));
}

}  // namespace
}  // namespace voran::relay::testing
