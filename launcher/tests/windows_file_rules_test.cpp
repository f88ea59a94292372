// Windows paths in the file rules: drive letters, network prefixes, device names, names Windows
// would cut, streams and mixed separators. The text rules run on every system; the rest runs in
// the Windows build (under Wine here), against real files.
#include <gtest/gtest.h>

#include <string>

#include "fs_paths.h"
#include "windows_paths.h"

#ifdef _WIN32
#include "atomic_write.h"
#include "file_access_state.h"
#include "folder_scan.h"
#include "os/path_text.h"
#include "support/scratch_folder.h"
#endif

namespace voran {
namespace {

struct PathCase {
  const char* path;
  bool expected;
};

TEST(WindowsPathRules, AbsoluteMeansADriveOrANetworkPrefixFollowedByARoot) {
  const PathCase cases[] = {
      {"C:\\Juegos\\a.vrn", true},
      {"c:/Juegos/a.vrn", true},
      {"C:\\", true},
      {"C:Juegos\\a.vrn", false},  // relative to drive C:'s current folder
      {"\\Juegos\\a.vrn", false},   // relative to the current drive
      {"Juegos\\a.vrn", false},
      {"\\\\servidor\\compartida\\a.vrn", true},
      {"//servidor/compartida/a.vrn", true},
      {"\\/servidor\\compartida\\a.vrn", true},  // mixed separators
      {"\\\\servidor", false},                    // no share
      {"\\\\\\servidor\\compartida", false},
      {"1:\\a.vrn", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_windows_absolute(c.path), c.expected) << c.path;
}

TEST(WindowsPathRules, RefusesNamesWindowsWouldReadAsAnotherFile) {
  const PathCase cases[] = {
      {"C:\\Juegos\\juego.vrn", true},
      {"C:/Juegos\\sub//juego.vrn", true},
      {"\\\\servidor\\compartida\\juego.vrn", true},
      {"C:\\Juegos\\consola.vrn", true},  // only the exact device names
      {"C:\\Juegos\\COM10.vrn", true},
      {"C:\\Juegos\\Niño ñ.vrn", true},
      // Devices, with any extension or letter case, in any component.
      {"C:\\Juegos\\CON", false},
      {"C:\\Juegos\\nul.vrn", false},
      {"C:\\Juegos\\Com1.tar.vrn", false},
      {"C:\\Juegos\\LPT9.vrn", false},
      {"C:\\Juegos\\com\xc2\xb2.vrn", false},  // COM²
      {"C:\\Juegos\\aux .vrn", false},
      {"C:\\Juegos\\CONOUT$.vrn", false},
      {"C:\\PRN\\juego.vrn", false},
      // Trailing dots and spaces are dropped by Windows: another file than the one asked for.
      {"C:\\Juegos\\juego.vrn.", false},
      {"C:\\Juegos\\juego.vrn ", false},
      {"C:\\Juegos.\\juego.vrn", false},
      {"C:\\Juegos \\juego.vrn", false},
      // A stream of another file, wildcards, control characters.
      {"C:\\Juegos\\juego.vrn:oculto", false},
      {"C:\\Juegos\\jue?go.vrn", false},
      {"C:\\Juegos\\jue*go.vrn", false},
      {"C:\\Juegos\\a\"b.vrn", false},
      {"C:\\Juegos\\a\x01.vrn", false},
      // Device and raw namespaces.
      {"\\\\.\\C:\\juego.vrn", false},
      {"\\\\?\\C:\\juego.vrn", false},
      {"//./PhysicalDrive0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_windows_file(c.path), c.expected) << c.path;
}

TEST(WindowsPathRules, NativeSpellingKeepsThePrefixAndUsesBackslashes) {
  EXPECT_EQ(windows_native_text("C:/Juegos//sub\\juego.vrn"), "C:\\Juegos\\sub\\juego.vrn");
  EXPECT_EQ(windows_native_text("c:\\\\juego.vrn"), "c:\\juego.vrn");
  // The network prefix keeps both separators: one alone would be a folder on the current drive.
  EXPECT_EQ(windows_native_text("//servidor/compartida/a.vrn"), "\\\\servidor\\compartida\\a.vrn");
  EXPECT_EQ(windows_native_text("\\\\servidor\\\\compartida\\a.vrn"), "\\\\servidor\\compartida\\a.vrn");
  // Paths that compare equal get one spelling.
  EXPECT_TRUE(same_path("C:/Juegos//juego.vrn", "C:\\Juegos\\juego.vrn"));
  EXPECT_EQ(windows_native_text("C:/Juegos//juego.vrn"), windows_native_text("C:\\Juegos\\juego.vrn"));
}

#ifdef _WIN32

namespace fs = std::filesystem;
using testing::ScratchFolder;

TEST(WindowsFileAccess, AllowedOnlyForGrantedAbsolutePathsThatNameOneFile) {
  FileAccessState state("C:\\nonexistent\\recent.txt", "C:\\nonexistent\\Proyectos", {});
  state.grant("C:\\Users\\ana\\Juegos\\b.vrn");
  state.grant("\\\\servidor\\compartida\\c.vrn");
  state.grant("C:\\Users\\ana\\CON.vrn");
  state.grant("C:\\Users\\ana\\d.vrn.");
  const PathCase cases[] = {
      {"C:\\Users\\ana\\Juegos\\b.vrn", true},
      {"C:/Users/ana/Juegos/b.vrn", true},  // "/" and "\" are one separator
      {"C:\\Users\\\\ana/Juegos\\b.vrn", true},
      {"C:\\Users\\ana\\Juegos\\B.vrn", false},  // letter case counts
      {"c:\\Users\\ana\\Juegos\\b.vrn", false},
      {"C:\\Users\\ana\\x\\..\\Juegos\\b.vrn", false},
      {"C:Users\\ana\\Juegos\\b.vrn", false},  // relative
      {"\\\\servidor\\compartida\\c.vrn", true},
      {"//servidor/compartida/c.vrn", true},
      {"\\servidor\\compartida\\c.vrn", false},  // one separator: a folder on the current drive
      {"C:\\Users\\ana\\CON.vrn", false},         // granted, but a device
      {"C:\\Users\\ana\\d.vrn.", false},          // granted, but Windows would write d.vrn
  };
  for (const auto& c : cases) EXPECT_EQ(state.allowed(c.path), c.expected) << c.path;
}

// The page's text names a file; the bytes must reach exactly that file, also with a name
// outside ASCII and with both separators in the text.
TEST(WindowsFileAccess, WritesReachTheFileThePathNames) {
  ScratchFolder folder;
  const std::string root = os::path_bytes(folder.path());
  const std::string mixed = root + "/sub\\\\Niño ñ.vrn";
  fs::create_directories(folder.path() / "sub");

  ASSERT_TRUE(atomic_write(native_path_of(mixed), "{\"v\":1}"));

  const fs::path expected = folder.path() / "sub" / os::path_from_utf8("Niño ñ.vrn");
  EXPECT_EQ(testing::read_text_file(expected), "{\"v\":1}");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path() / "sub")) {
    names.push_back(os::path_bytes(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"Niño ñ.vrn"});  // no temporary left, no other file

  const auto scanned = scan_folder(folder.path() / "sub");
  ASSERT_EQ(scanned.size(), 1u);
  EXPECT_EQ(scanned[0].name, "Niño ñ");
  EXPECT_TRUE(same_path(scanned[0].path, mixed));
  EXPECT_EQ(scanned[0].size, 7u);
}

TEST(WindowsFileAccess, ListingFindsProjectsInTheProjectsFolderAndFromTheRecentList) {
  ScratchFolder data;
  const fs::path projects = data.path() / "Proyectos";
  const fs::path elsewhere = data.path() / "Otros";
  fs::create_directories(projects / "carpeta.vrn");  // a folder is never listed
  fs::create_directories(elsewhere);
  testing::write_text_file(projects / os::path_from_utf8("Mayúsculas.VRN"), "{}");
  testing::write_text_file(elsewhere / "reciente.vrn", "{}");
  auto state = FileAccessState::load(data.path(), projects);
  state->touch_recent(os::path_bytes(elsewhere) + "/reciente.vrn");

  const auto listed = state->list_project_files();
  std::vector<std::string> names;
  for (const auto& entry : listed) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Mayúsculas", "reciente"}));
  for (const auto& entry : listed) EXPECT_TRUE(state->allowed(entry.path)) << entry.path;
}

#endif

}  // namespace
}  // namespace voran
