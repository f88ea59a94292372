// Granted Paths and the Recent List across a run and across launches, and the list of the
// user's project files.
#include "file_access_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/scratch_folder.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;

// Sets a file's modification time (seconds since the epoch) so tests control the order.
void set_mtime(const fs::path& file, long seconds) {
  // file_clock may count from another epoch than the system clock, so the Unix seconds are
  // converted and not stored as they are.
  fs::last_write_time(
      file, std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
}

// Keeps the order of the entries, so a comparison checks the sorting as well as the contents.
std::vector<std::string> paths_of(const std::vector<ProjectFileEntry>& entries) {
  std::vector<std::string> paths;
  for (const auto& e : entries) paths.push_back(e.path);
  return paths;
}

TEST(RecentList, LoadsFromTheDataFolderAndGrantsOnlyProjectPaths) {
  ScratchFolder data;
  // The sample mixes CRLF endings, an empty line and a line of blanks, which are dropped, with
  // four paths that stay in the list exactly as written.
  write_text_file(data / "recent.txt",
                  "/p/uno.vrn\r\n\r\n   \r\n/p/notas.txt\r\n/p/x/../dos.vrn\r\n/p/tres.VRN\r\n");
  auto state = FileAccessState::load(data.path(), data / "Proyectos");
  EXPECT_EQ(state->recent(),
            (std::vector<std::string>{"/p/uno.vrn", "/p/notas.txt", "/p/x/../dos.vrn", "/p/tres.VRN"}));
  EXPECT_TRUE(state->allowed("/p/uno.vrn"));
  EXPECT_TRUE(state->allowed("/p/tres.VRN"));
  // Staying in the list is not a grant: notas.txt has the wrong extension, and the path with ".."
  // is not resolved into a grant for /p/dos.vrn. The extension check ignores case, as tres.VRN
  // shows.
  EXPECT_FALSE(state->allowed("/p/notas.txt"));
  EXPECT_FALSE(state->allowed("/p/dos.vrn"));
}

TEST(RecentList, MissingOrNonUtf8FileIsAnEmptyList) {
  ScratchFolder data;
  EXPECT_TRUE(FileAccessState::load(data.path(), data / "P")->recent().empty());
  // Byte C3 opens a two-byte UTF-8 sequence that "(" cannot continue. One bad line discards the
  // whole file, the valid uno.vrn included.
  write_text_file(data / "recent.txt", "/p/uno.vrn\n/p/\xc3(.vrn\n");
  auto state = FileAccessState::load(data.path(), data / "P");
  EXPECT_TRUE(state->recent().empty());
  EXPECT_FALSE(state->allowed("/p/uno.vrn"));
}

TEST(RecentList, TouchKeepsSixtyNewestFirstAndRewritesTheFile) {
  ScratchFolder data;
  auto state = FileAccessState::load(data.path(), data / "P");
  // With 61 touches and room for 60, the first path drops off: 61 ends up in front and 2 at the
  // back.
  for (int i = 1; i <= 61; ++i) state->touch_recent("/p/" + std::to_string(i) + ".vrn");
  auto recent = state->recent();
  ASSERT_EQ(recent.size(), 60u);
  EXPECT_EQ(recent.front(), "/p/61.vrn");
  EXPECT_EQ(recent.back(), "/p/2.vrn");
  EXPECT_TRUE(state->allowed("/p/1.vrn"));  // still granted for this run

  // Touching an existing entry (in another spelling) moves it to the front, once.
  state->touch_recent("/p//30.vrn");
  recent = state->recent();
  EXPECT_EQ(recent.size(), 60u);
  EXPECT_EQ(recent.front(), "/p//30.vrn");
  // The entry takes the newest spelling; the old "/p/30.vrn" text must not remain beside it.
  EXPECT_EQ(std::count(recent.begin(), recent.end(), "/p/30.vrn"), 0);

  // The next launch sees exactly this list; the entry that fell off is no longer granted.
  const std::string text = read_text_file(data / "recent.txt");
  EXPECT_TRUE(text.starts_with("/p//30.vrn\n/p/61.vrn\n"));
  EXPECT_TRUE(text.ends_with("/p/2.vrn\n"));
  auto next = FileAccessState::load(data.path(), data / "P");
  EXPECT_EQ(next->recent(), recent);
  EXPECT_FALSE(next->allowed("/p/1.vrn"));
  // The file holds "/p//30.vrn", yet the plain spelling is granted, so grants compare paths with
  // repeated separators folded.
  EXPECT_TRUE(next->allowed("/p/30.vrn"));
}

TEST(RecentList, ForgetWithdrawsTheGrantAndTheEntry) {
  ScratchFolder data;
  auto state = FileAccessState::load(data.path(), data / "P");
  state->touch_recent("/p/a.vrn");
  state->touch_recent("/p/b.vrn");
  // The backslash spelling must match the entry touched with a slash, for the grant and for the
  // list.
  state->forget("/p\\a.vrn");
  EXPECT_FALSE(state->allowed("/p/a.vrn"));
  EXPECT_EQ(state->recent(), std::vector<std::string>{"/p/b.vrn"});
  EXPECT_EQ(read_text_file(data / "recent.txt"), "/p/b.vrn\n");
}

TEST(RecentList, UnwritableFileLeavesTheInMemoryListChanged) {
  ScratchFolder data;
  // The data folder does not exist, so writing recent.txt fails. The touch must still count in
  // memory and must not create the folder.
  auto state = FileAccessState::load(data / "missing" / "folder", data / "P");
  state->touch_recent("/p/a.vrn");
  EXPECT_EQ(state->recent(), std::vector<std::string>{"/p/a.vrn"});
  EXPECT_FALSE(fs::exists(data / "missing"));
}

TEST(RecentList, ManyWorkersAtOnceLeaveTheFileEqualToTheList) {
  ScratchFolder data;
  auto state = FileAccessState::load(data.path(), data / "P");
  std::vector<std::thread> workers;
  // Eight workers touch 40 paths apiece, 320 in all, and forget those where i is a multiple of 3,
  // 14 per worker. That leaves 208, well over the cap, so entries are pushed out while others are
  // being forgotten.
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 40; ++i) {
        const std::string path = "/p/" + std::to_string(w) + "-" + std::to_string(i) + ".vrn";
        state->touch_recent(path);
        // Holds even if other workers have already pushed the path off the list, because grants
        // outlast the 60 entries. No other worker uses this path, so none can forget it.
        EXPECT_TRUE(state->allowed(path));
        if (i % 3 == 0) state->forget(path);
        (void)state->list_project_files();
      }
    });
  }
  for (auto& worker : workers) worker.join();
  const auto recent = state->recent();
  // An upper bound, not an exact count: a forget may come last and leave fewer than 60.
  EXPECT_LE(recent.size(), 60u);
  std::string expected;
  for (const auto& entry : recent) expected += entry + "\n";
  // If list changes and file writes were not kept in one order, an older snapshot could be written
  // last and differ here.
  EXPECT_EQ(read_text_file(data / "recent.txt"), expected);
}

class ProjectListTest : public ::testing::Test {
 protected:
  // root must be declared first, since the two paths below are built from it.
  ScratchFolder root;
  fs::path projects = root / "Proyectos";
  fs::path data = root / "data";
};

TEST_F(ProjectListTest, FindsProjectsAndRecentFilesOnceNewestFirstAndGrantsThem) {
  write_text_file(projects / "viejo.VRN", "1");
  write_text_file(projects / "nuevo.vrn", "12");
  write_text_file(projects / "notas.txt", "x");
  fs::create_directories(projects / "x.vrn");  // a folder, not a project
  fs::create_symlink(projects / "nuevo.vrn", projects / "enlace.vrn");
  write_text_file(root / "otros" / "suelto.vrn", "123");
  write_text_file(root / "otros" / "vecino.vrn", "1234");
  // The times follow neither the names nor the order of creation, so the expected order can come
  // only from sorting by time.
  set_mtime(projects / "viejo.VRN", 1000);
  set_mtime(projects / "nuevo.vrn", 3000);
  set_mtime(root / "otros" / "suelto.vrn", 2000);
  set_mtime(root / "otros" / "vecino.vrn", 500);
  // nuevo.vrn is found both in the projects folder and here, but must be listed once. suelto.vrn
  // also brings in its neighbour vecino.vrn, so the folders of recent files are scanned too.
  write_text_file(data / "recent.txt", (projects / "nuevo.vrn").string() + "\n" +
                                           (root / "otros" / "suelto.vrn").string() + "\n" +
                                           (root / "gone" / "borrado.vrn").string() + "\n");

  auto state = FileAccessState::load(data, projects);
  // A project in the folder has no grant until a listing has shown it.
  EXPECT_FALSE(state->allowed((projects / "viejo.VRN").string()));
  const auto entries = state->list_project_files();
  // The link enlace.vrn is left out, like the folder x.vrn.
  EXPECT_EQ(paths_of(entries),
            (std::vector<std::string>{
                (projects / "nuevo.vrn").string(), (root / "otros" / "suelto.vrn").string(),
                (projects / "viejo.VRN").string(), (root / "otros" / "vecino.vrn").string()}));
  EXPECT_EQ(entries[0].name, "nuevo");
  EXPECT_EQ(entries[0].dir, projects.string());
  // Times are reported in milliseconds: 3000 s becomes 3000000.
  EXPECT_EQ(entries[0].mtime, 3000000u);
  EXPECT_EQ(entries[0].size, 2u);
  for (const auto& e : entries) EXPECT_TRUE(state->allowed(e.path)) << e.path;
  // The missing recent file stays in the Recent List.
  EXPECT_EQ(state->recent().size(), 3u);
}

TEST_F(ProjectListTest, KeepsTheTwoHundredNewest) {
  for (int i = 0; i < 230; ++i) {
    const auto file = projects / ("p" + std::to_string(i) + ".vrn");
    write_text_file(file, "{}");
    // File i gets time 10000 + i, so the newest 200 of 230 are p229 down to p30, and p29 is the
    // first one cut and left without a grant.
    set_mtime(file, 10000 + i);
  }
  auto state = FileAccessState::load(data, projects);
  const auto entries = state->list_project_files();
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front().path, (projects / "p229.vrn").string());
  EXPECT_EQ(entries.back().path, (projects / "p30.vrn").string());
  EXPECT_FALSE(state->allowed((projects / "p29.vrn").string()));
}

TEST_F(ProjectListTest, LooksAtOnlyTheFirstFiveThousandEntriesOfAFolder) {
  fs::create_directories(projects);
  for (int i = 0; i < 6000; ++i) {
    write_text_file(projects / ("f" + std::to_string(i) + ".vrn"), "");
  }
  // Which 5000 entries come first is the file system's listing order. The entries after them
  // are made the newest, so they would lead the list if the scan looked at them.
  std::vector<std::string> listing;
  // Changing times adds or removes no entries, so the later scan is expected to meet the files in
  // this same order.
  for (const auto& e : fs::directory_iterator(projects)) listing.push_back(e.path().string());
  for (size_t i = 0; i < listing.size(); ++i) set_mtime(listing[i], i < 5000 ? 1000 : 9000);
  auto state = FileAccessState::load(data, projects);
  const auto entries = state->list_project_files();
  EXPECT_EQ(entries.size(), 200u);
  const auto first_5000 = std::vector<std::string>(listing.begin(), listing.begin() + 5000);
  for (const auto& e : entries) {
    EXPECT_NE(std::find(first_5000.begin(), first_5000.end(), e.path), first_5000.end()) << e.path;
  }
  // An entry past the scan limit gets no grant either, although it is newer than those listed.
  EXPECT_FALSE(state->allowed(listing[5500]));
}

}  // namespace
}  // namespace voran
