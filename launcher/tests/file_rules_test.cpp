// The pure rules behind the project-file API: which paths count as one, which are allowed,
// name cleaning, backup stamps, JSON text and the recent-list format.
#include <gtest/gtest.h>

#include <string>

#include "file_access_state.h"
#include "fs_paths.h"
#include "name_cleaning.h"
#include "project_backups.h"
#include "project_file_json.h"
#include "recent_list.h"

namespace voran {
namespace {

struct AllowedCase {
  const char* path;
  bool allowed;
};

#ifndef _WIN32  // POSIX roots; windows_file_rules_test.cpp has the Windows table
TEST(FileAccessRules, AllowedOnlyForGrantedAbsolutePathsWithoutParentComponents) {
  FileAccessState state("/nonexistent/recent.txt", "/nonexistent/Proyectos", {});
  state.grant("/home/ana/Juegos/b.vrn");
  state.grant("/home/ana/a/../c.vrn");  // never granted: it has a ".." component
  const AllowedCase cases[] = {
      {"/home/ana/Juegos/b.vrn", true},
      {"\\home\\ana\\Juegos\\b.vrn", false},  // not absolute here: no root
      {"/home\\ana\\Juegos/b.vrn", true},     // "/" and "\" are one separator
      {"//home///ana/Juegos//b.vrn", true},   // repeated separators do not count
      {"/home/ana/Juegos/B.vrn", false},      // letter case counts
      {"/HOME/ana/Juegos/b.vrn", false},
      {"/home/ana/Juegos/x/../b.vrn", false},  // ".." never, even when the target is granted
      {"/home/ana/a/../c.vrn", false},
      {"home/ana/Juegos/b.vrn", false},  // relative
      {"b.vrn", false},
      {"", false},
      {"/home/ana/Juegos/otro.vrn", false},  // never granted
  };
  for (const auto& c : cases) EXPECT_EQ(state.allowed(c.path), c.allowed) << c.path;
}
#endif

TEST(FileAccessRules, ProjectExtensionAndParentComponent) {
  EXPECT_TRUE(has_project_extension("/a/juego.vrn"));
  EXPECT_TRUE(has_project_extension("/a/juego.VrN"));
  EXPECT_FALSE(has_project_extension("/a/juego.vrn.txt"));
  EXPECT_FALSE(has_project_extension("/a.vrn/juego"));
  EXPECT_FALSE(has_project_extension("/a/juegovrn"));
  EXPECT_TRUE(has_parent_component("C:\\a\\..\\b.vrn"));
  EXPECT_TRUE(has_parent_component("../b.vrn"));
  EXPECT_FALSE(has_parent_component("/a/..b/c..d.vrn"));
  EXPECT_EQ(native_path_of("/a\\b//c.vrn"), std::filesystem::path("/a/b/c.vrn"));
}

struct NameCase {
  std::string input;
  std::string expected;
};

TEST(NameCleaning, TurnsSuggestionsIntoSafeFileNames) {
  const NameCase cases[] = {
      {"  ..Mi:juego?..  ", "Mi_juego_"},
      {"C:\\x\\y\\", "descarga"},
      {"a/b:c", "b_c"},
      {"Mi juego.VRN", "Mi juego.VRN"},  // the extension is save-as's business
      {"", "descarga"},
      {" . . ", " "},  // white space is trimmed first, then the dots at the ends
      {"...", "descarga"},
      {"   ", "descarga"},
      {"<>|\"*", "_____"},
      {"tab\there\x7f", "tab_here_"},
      {"\xe2\x80\x83nombre\xc2\xa0", "nombre"},  // Unicode white space is trimmed
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"bad\xff", "bad\xef\xbf\xbd"},  // invalid UTF-8 becomes U+FFFD
      {std::string(200, 'a'), std::string(150, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_file_name(c.input), c.expected) << c.input;
  // 150 characters, not bytes.
  std::string accented;
  for (int i = 0; i < 160; ++i) accented += "\xc3\xa9";
  EXPECT_EQ(clean_file_name(accented).size(), 300u);
}

TEST(BackupStamps, OnlyTheExactNineteenCharacterForm) {
  EXPECT_TRUE(is_backup_stamp("2024-05-01 10-00-00"));
  EXPECT_TRUE(is_backup_stamp("0000-00-00 00-00-00"));
  for (const char* bad :
       {"2024-5-1 10-00-00", "2024-05-01 10:00:00", "2024-05-01T10-00-00", "2024-05-01 10-00-0x",
        "2024-05-01 10-00-000", "", "２024-05-01 10-00-00", "2024/05/01 10-00-00", "2024-05-01  10-0-00"}) {
    EXPECT_FALSE(is_backup_stamp(bad)) << bad;
  }
  EXPECT_EQ(backup_stamp_utc(std::chrono::system_clock::from_time_t(1714557600)), "2024-05-01 10-00-00");
}

TEST(BackupStamps, BackupNamesBelongToExactlyOneStem) {
  EXPECT_TRUE(is_backup_of("juego - 2024-05-01 10-00-00.vrn", "juego"));
  EXPECT_TRUE(is_backup_of("juego - 2024-05-01 10-00-00.VRN", "juego"));
  EXPECT_FALSE(is_backup_of("juego 2 - 2024-05-01 10-00-00.vrn", "juego"));
  EXPECT_FALSE(is_backup_of("Juego - 2024-05-01 10-00-00.vrn", "juego"));
  EXPECT_FALSE(is_backup_of("juego - 2024-05-01 10-00-00.vrn.txt", "juego"));
  EXPECT_FALSE(is_backup_of("juego - 2024-5-01 10-00-00.vrn", "juego"));
  EXPECT_FALSE(is_backup_of("juego - notas.vrn", "juego"));
}

TEST(ProjectFileJson, EscapesExactlyAsThePageExpects) {
  EXPECT_EQ(json_escape(R"(C:\a "b".vrn)"), R"(C:\\a \"b\".vrn)");
  EXPECT_EQ(json_escape("a\nb\rc\td\x01\x08\x0c\x1f"), "a\\nb\\rc\\td\\u0001\\u0008\\u000c\\u001f");
  EXPECT_EQ(json_escape("caf\xc3\xa9 / \x7f"), "caf\xc3\xa9 / \x7f");
  EXPECT_EQ(json_escape("\xff"), "\xef\xbf\xbd");

  ProjectFileEntry entry{"/d/a\"b\\c.vrn", "a\"b\\c", "/d", 1714557600123, 42};
  EXPECT_EQ(project_list_json({entry, entry}),
            R"([{"path":"/d/a\"b\\c.vrn","name":"a\"b\\c","dir":"/d","mtime":1714557600123,"size":42},)"
            R"({"path":"/d/a\"b\\c.vrn","name":"a\"b\\c","dir":"/d","mtime":1714557600123,"size":42}])");
  EXPECT_EQ(project_list_json({}), "[]");
  EXPECT_EQ(open_result_json("/a/v.vyn", "v.vyn", "vyn"),
            R"({"path":"/a/v.vyn","name":"v.vyn","ext":"vyn"})");
  EXPECT_EQ(save_as_result_json("/a/demo.vrn", "demo"), R"({"path":"/a/demo.vrn","name":"demo"})");
}

TEST(RecentListFormat, LoadsCrlfAndBlankLinesWithoutEmptyEntries) {
  EXPECT_EQ(parse_recent_list("/a/uno.vrn\r\n\r\n  \r\n  /a/dos.vrn  \n\n/a/tres.vrn"),
            (std::vector<std::string>{"/a/uno.vrn", "/a/dos.vrn", "/a/tres.vrn"}));
  EXPECT_TRUE(parse_recent_list("").empty());
  EXPECT_TRUE(parse_recent_list("/a/uno.vrn\n/a/\xff.vrn\n").empty());  // not UTF-8 at all
  std::string long_list;
  for (int i = 0; i < 100; ++i) long_list += "/p/" + std::to_string(i) + ".vrn\n";
  EXPECT_EQ(parse_recent_list(long_list).size(), 100u);  // no limit when loading
  EXPECT_EQ(format_recent_list({"/a/uno.vrn", "/a/dos.vrn"}), "/a/uno.vrn\n/a/dos.vrn\n");
  EXPECT_EQ(format_recent_list({}), "");
  // A path with a line break would come back as other paths: it is not written.
  EXPECT_EQ(format_recent_list({"/a/x\n/etc/y.vrn", "/a/b.vrn"}), "/a/b.vrn\n");
}

}  // namespace
}  // namespace voran
