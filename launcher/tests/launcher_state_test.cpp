/*
 * Checks three layers that build on each other: reading and writing state.json, the product
 * catalog, and the seeding that puts the catalog's built-in pages on disk and points the state at
 * them. The Seeding tests arrange a products folder by hand, run seed_built_in_pages, then compare
 * the state and the page files with what should have been kept, repaired or replaced. Expected
 * page text comes from the catalog itself, so editing a built-in page does not break these tests.
 */
#include <gtest/gtest.h>

#include "catalog.h"
#include "launcher_state.h"
#include "page_seeding.h"
#include "support/scratch_folder.h"

namespace voran {
namespace {

using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;
namespace fs = std::filesystem;

std::string engine_page() { return std::string(find_product("engine")->page); }

TEST(LauncherState, UnusableFilesLoadAsEmptyObject) {
  // The inputs fail in different ways: valid JSON that is an array or a bare string, text that is
  // not JSON, a byte that is invalid UTF-8 inside a well-formed object, and an empty file.
  const std::string contents[] = {
      "[1,2]", "not json", "\"text\"", "{\"engine\":\"\xff\"}", "",
      // nested far deeper than any real state: writing it back would overflow the stack
      "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}"};
  for (const auto& text : contents) {
    ScratchFolder folder;
    write_text_file(folder / "state.json", text);
    EXPECT_EQ(load_launcher_state(folder.path()), nlohmann::json::object()) << text.substr(0, 40);
  }
  // A folder without state.json gives the same result as a damaged file, so callers need no
  // separate first-start case.
  ScratchFolder missing;
  EXPECT_EQ(load_launcher_state(missing.path()), nlohmann::json::object());
}

TEST(LauncherState, SavesSortedTwoSpaceJsonWithoutTrailingNewline) {
  ScratchFolder folder;
  // The keys are given out of order. They are written in byte order, which puts the capital B
  // before the lower-case names. The products folder does not exist yet, so saving has to create
  // it.
  auto state = nlohmann::json::parse(R"({"mobile":"0.0.1","x":1,"engine":"0.0.9","B":[true]})");
  ASSERT_TRUE(save_launcher_state(folder / "products", state));
  EXPECT_EQ(read_text_file(folder / "products" / "state.json"),
            "{\n  \"B\": [\n    true\n  ],\n  \"engine\": \"0.0.9\",\n  \"mobile\": \"0.0.1\",\n"
            "  \"x\": 1\n}");
  // The temporary file beside the target must be gone after a successful save.
  EXPECT_FALSE(fs::exists(folder / "products" / "state.json.tmp"));
}

TEST(LauncherState, EmptyStateIsWrittenAsBraces) {
  ScratchFolder folder;
  ASSERT_TRUE(save_launcher_state(folder.path(), nlohmann::json::object()));
  EXPECT_EQ(read_text_file(folder / "state.json"), "{}");
}

TEST(LauncherState, LeftoverTemporaryFileIsOverwritten) {
  ScratchFolder folder;
  // The leftover is much longer than the 23 bytes to be saved, so opening it without truncation
  // would leave a tail of z characters in state.json.
  write_text_file(folder / "state.json.tmp", std::string(5000, 'z'));
  ASSERT_TRUE(save_launcher_state(folder.path(), {{"engine", "0.0.1"}}));
  EXPECT_EQ(read_text_file(folder / "state.json"), "{\n  \"engine\": \"0.0.1\"\n}");
}

TEST(LauncherState, SaveReportsTheFileSystemError) {
  ScratchFolder folder;
  // With a file in the folder's place, state.json cannot be created below it, and the save must
  // return an error with a message.
  write_text_file(folder / "products", "a file where the folder should be");
  auto saved = save_launcher_state(folder / "products", {{"engine", "0.0.1"}});
  ASSERT_FALSE(saved);
  EXPECT_FALSE(saved.error().message().empty());
}

TEST(LauncherState, ActiveVersionNeedsAStringThatFollowsTheRule) {
  // Only a string of three dotted numbers counts as a version. The other members have two parts,
  // four parts, or a type that is not a string; "A" shows that ids are compared with their case.
  auto state = nlohmann::json::parse(
      R"({"a":"1.2.3","b":"1.2","c":"1.2.3.4","d":123,"e":null,"f":["1.2.3"]})");
  EXPECT_EQ(active_version_in(state, "a"), "1.2.3");
  for (const char* id : {"b", "c", "d", "e", "f", "missing", "A"})
    EXPECT_EQ(active_version_in(state, id), std::nullopt) << id;
}

TEST(LauncherState, VersionPagePathJoinsIdVersionAndEntryFile) {
  EXPECT_EQ(version_page_path("/p", *find_product("engine"), "0.0.9"),
            fs::path("/p/engine/0.0.9/Voran_Engine.html"));
}

TEST(Catalog, HasEngineThenMobileWithExactTexts) {
  auto catalog = product_catalog();
  // The size is asserted first, because the lines below index both entries directly. Their order
  // is part of what is checked.
  ASSERT_EQ(catalog.size(), 2u);
  EXPECT_EQ(catalog[0].id, "engine");
  EXPECT_EQ(catalog[0].name, "VORAN Engine");
  EXPECT_EQ(catalog[0].desc, "Editor y motor de videojuegos 2D. Diseña, programa por eventos y juega.");
  EXPECT_EQ(catalog[0].port, 17871);
  EXPECT_EQ(catalog[1].id, "mobile");
  EXPECT_EQ(catalog[1].desc, "Versión móvil: trabaja en equipo y sincroniza con VORAN Workspace.");
  EXPECT_EQ(catalog[1].entry_file, "Voran_Mobile.html");
  EXPECT_EQ(catalog[1].port, 17872);
  EXPECT_TRUE(catalog[0].page.starts_with("<!doctype html>"));
  // Ids match exactly: another case or a trailing space yields null, not the nearest product.
  EXPECT_EQ(find_product("Engine"), nullptr);
  EXPECT_EQ(find_product("engine "), nullptr);
}

// --- Built-in Page Seeding ---

class Seeding : public ::testing::Test {
 protected:
  // The fixture does not create this folder, so a test can leave that to the seeding, as on a
  // first start.
  fs::path products() const { return folder_ / "products"; }
  fs::path page(const char* version) const {
    return products() / "engine" / version / "Voran_Engine.html";
  }
  // Takes raw text instead of a JSON value, so that tests can also plant malformed states.
  void write_state(const std::string& text) {
    fs::create_directories(products());
    write_text_file(products() / "state.json", text);
  }
  // Parsing throws on malformed text, so a broken file left by the seeding fails the test at this
  // point.
  nlohmann::json state() const { return nlohmann::json::parse(read_text_file(products() / "state.json")); }
  ScratchFolder folder_;
};

TEST_F(Seeding, FirstStartWritesBothPagesAndState) {
  ASSERT_TRUE(seed_built_in_pages(products()));
  EXPECT_EQ(read_text_file(products() / "state.json"),
            "{\n  \"engine\": \"0.0.1\",\n  \"mobile\": \"0.0.1\"\n}");
  EXPECT_EQ(read_text_file(page("0.0.1")), engine_page());
  EXPECT_EQ(read_text_file(products() / "mobile" / "0.0.1" / "Voran_Mobile.html"),
            std::string(find_product("mobile")->page));
}

TEST_F(Seeding, NewerInstalledVersionStaysAndOtherMembersAreKept) {
  // Version 0.0.9 is newer than the built-in 0.0.1 and its page is on disk. Both conditions are
  // needed to keep it, as the next test shows by leaving out the page. The member x belongs to no
  // product and must survive the rewrite.
  write_state(R"({"x":1,"mobile":"0.0.1","engine":"0.0.9"})");
  fs::create_directories(page("0.0.9").parent_path());
  write_text_file(page("0.0.9"), "newer page");
  ASSERT_TRUE(seed_built_in_pages(products()));
  EXPECT_EQ(read_text_file(products() / "state.json"),
            "{\n  \"engine\": \"0.0.9\",\n  \"mobile\": \"0.0.1\",\n  \"x\": 1\n}");
  EXPECT_EQ(read_text_file(page("0.0.9")), "newer page");
  EXPECT_FALSE(fs::exists(page("0.0.1")));
}

TEST_F(Seeding, NewerVersionWhosePageVanishedFallsBackToBuiltIn) {
  // This is the same state as in the previous test but without the page file, so the active
  // version drops from 0.0.9 to 0.0.1.
  write_state(R"({"x":1,"mobile":"0.0.1","engine":"0.0.9"})");
  ASSERT_TRUE(seed_built_in_pages(products()));
  EXPECT_EQ(state()["engine"], "0.0.1");
  EXPECT_EQ(state()["x"], 1);
  EXPECT_EQ(read_text_file(page("0.0.1")), engine_page());
}

TEST_F(Seeding, EditedBuiltInPageIsRepaired) {
  ASSERT_TRUE(seed_built_in_pages(products()));
  // The file still exists after this edit, so the repair has to compare its content and not just
  // its presence.
  write_text_file(page("0.0.1"), engine_page() + "<!-- edited -->");
  ASSERT_TRUE(seed_built_in_pages(products()));
  EXPECT_EQ(read_text_file(page("0.0.1")), engine_page());
}

TEST_F(Seeding, InvalidOrOlderActiveVersionsAreReplaced) {
  for (const char* value : {R"("1.2")", R"("1.2.3.4")", "7", R"("0.0.0")", "[]"}) {
    write_state(std::string(R"({"engine":)") + value + "}");
    // 0.0.0 is a well-formed version, so it gets a page on disk. That leaves its age, below 0.0.1,
    // as the only reason to replace it.
    if (std::string(value) == R"("0.0.0")") {
      fs::create_directories(page("0.0.0").parent_path());
      write_text_file(page("0.0.0"), "old");
    }
    ASSERT_TRUE(seed_built_in_pages(products())) << value;
    // The written states have no mobile member, so this also checks that the missing product is
    // added.
    EXPECT_EQ(state(), nlohmann::json::parse(R"({"engine":"0.0.1","mobile":"0.0.1"})")) << value;
  }
}

TEST_F(Seeding, StateThatIsNotAnObjectIsReplaced) {
  for (const char* text : {"[\"engine\"]", "garbage{"}) {
    write_state(text);
    ASSERT_TRUE(seed_built_in_pages(products()));
    EXPECT_EQ(state(), nlohmann::json::parse(R"({"engine":"0.0.1","mobile":"0.0.1"})"));
  }
}

TEST_F(Seeding, ZeroPaddedBuiltInVersionWithItsPageIsLeftAlone) {
  // "00.0.1" equals 0.0.1 but is not the same text: neither repaired nor replaced.
  write_state(R"({"engine":"00.0.1"})");
  // The page is put in place so that the fallback for a vanished page cannot decide the outcome.
  fs::create_directories(page("00.0.1").parent_path());
  write_text_file(page("00.0.1"), "padded");
  ASSERT_TRUE(seed_built_in_pages(products()));
  EXPECT_EQ(state()["engine"], "00.0.1");
  EXPECT_EQ(read_text_file(page("00.0.1")), "padded");
}

TEST_F(Seeding, UnwritableFolderFails) {
  fs::create_directories(products());
  // A file named engine stops the folder engine/0.0.1 from being created, so the seeding must
  // report the failure.
  write_text_file(products() / "engine", "a file blocks the version folder");
  auto seeded = seed_built_in_pages(products());
  ASSERT_FALSE(seeded);
  EXPECT_FALSE(seeded.error().message().empty());
}

}  // namespace
}  // namespace voran
