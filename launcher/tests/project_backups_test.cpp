// Timed backups beside a project: naming, rotation per project, listing and deletion.
#include "project_backups.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/scratch_folder.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;

// Spreads n over day and minute, for example 24 gives "2024-05-01 10-24-00" and 61 gives
// "2024-05-02 10-01-00". The fields are zero-padded, so for the small numbers used here the order
// of the text is the order of n.
std::string stamp_for(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "2024-05-%02d 10-%02d-00", 1 + n / 60, n % 60);
  return text;
}

// Sorted because directory iteration has no defined order. It lists every entry, so stray
// temporary files show up in comparisons too.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProjectBackups, KeepsTheTwentyNewestOfThisProjectOnly) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  const auto backups = dir / "backups";
  // These four must neither be rotated away nor count towards the twenty. "juego 2" shares the
  // beginning of the name, and "juego - notas" has the full prefix but no stamp after it.
  write_text_file(backups / "otro - 2020-01-01 00-00-00.vrn", "otro");
  write_text_file(backups / "juego 2 - 2020-01-01 00-00-00.vrn", "otro");
  write_text_file(backups / "juego - notas.vrn", "nota");
  write_text_file(backups / "leeme.txt", "nota");
  // The project text changes each round, so the check on the newest copy proves that it holds the
  // content of its own moment.
  for (int i = 0; i < 25; ++i) {
    write_text_file(project, "version " + std::to_string(i));
    ASSERT_TRUE(make_backup(project, stamp_for(i)).has_value());
  }
  std::vector<std::string> expected{"juego - notas.vrn", "juego 2 - 2020-01-01 00-00-00.vrn", "leeme.txt",
                                    "otro - 2020-01-01 00-00-00.vrn"};
  // Of the stamps 0 to 24, the five oldest, 0 to 4, are gone.
  for (int i = 5; i < 25; ++i) expected.push_back("juego - " + stamp_for(i) + ".vrn");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(backups), expected);
  EXPECT_EQ(read_text_file(backups / ("juego - " + stamp_for(24) + ".vrn")), "version 24");

  const auto listed = list_backups(project);
  ASSERT_EQ(listed.size(), 20u);
  // The list runs from newest to oldest, and the name shown is the file name without its
  // extension.
  EXPECT_EQ(listed.front().path, (backups / ("juego - " + stamp_for(24) + ".vrn")).string());
  EXPECT_EQ(listed.front().name, "juego - " + stamp_for(24));
  EXPECT_EQ(listed.back().path, (backups / ("juego - " + stamp_for(5) + ".vrn")).string());
}

TEST(ProjectBackups, BadStampUsesTheCurrentUtcTime) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  write_text_file(project, "x");
  // Missing zero padding, no text, a path that climbs out, and a good stamp with a path behind it.
  // The stamp becomes part of a file name, so only the exact form may be used; anything else is
  // replaced rather than reported as an error.
  for (const char* bad : {"2024-5-1 10-00-00", "", "../../etc/passwd", "2024-05-01 10-00-00/x"}) {
    ASSERT_TRUE(make_backup(project, bad).has_value());
  }
  // The number of files is not checked, because calls within the same second get the same stamp
  // and so share one name. The "20" is the start of the current year.
  for (const auto& name : names_in(dir / "backups")) {
    EXPECT_TRUE(is_backup_of(name, "juego")) << name;
    EXPECT_TRUE(name.starts_with("juego - 20")) << name;
  }
}

TEST(ProjectBackups, ABackupOfTheSameStampReplacesWhatStoodAtItsName) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  const auto backup = dir / "backups" / ("juego - " + stamp_for(0) + ".vrn");
  write_text_file(dir / "ajeno.txt", "ajeno");
  write_text_file(project, "v1");
  ASSERT_TRUE(make_backup(project, stamp_for(0)).has_value());
  EXPECT_EQ(read_text_file(backup), "v1");
  write_text_file(project, "v2");
  ASSERT_TRUE(make_backup(project, stamp_for(0)).has_value());
  EXPECT_EQ(read_text_file(backup), "v2");

  fs::remove(backup);
  // The link sits exactly where the next backup goes. The backup must replace the link itself;
  // writing through it would overwrite ajeno.txt.
  fs::create_symlink(dir / "ajeno.txt", backup);
  ASSERT_TRUE(make_backup(project, stamp_for(0)).has_value());
  EXPECT_FALSE(fs::is_symlink(backup));
  EXPECT_EQ(read_text_file(backup), "v2");
  EXPECT_EQ(read_text_file(dir / "ajeno.txt"), "ajeno");
}

TEST(ProjectBackups, NothingToBackUpIsNotAFailure) {
  ScratchFolder dir;
  EXPECT_TRUE(make_backup(dir / "nuevo.vrn", stamp_for(0)).has_value());  // no file yet
  fs::create_directories(dir / "carpeta.vrn");
  EXPECT_TRUE(make_backup(dir / "carpeta.vrn", stamp_for(0)).has_value());
  write_text_file(dir / ".vrn", "x");  // no stem
  EXPECT_TRUE(make_backup(dir / ".vrn", stamp_for(0)).has_value());
  // The folder is made only when there is something to copy, so these calls leave no empty
  // "backups" behind.
  EXPECT_FALSE(fs::exists(dir / "backups"));
}

TEST(ProjectBackups, BackupsFolderThatIsAFileFailsTheBackup) {
  ScratchFolder dir;
  write_text_file(dir / "juego.vrn", "x");
  // Unlike having nothing to copy, a project that exists but cannot be backed up has to be
  // reported.
  write_text_file(dir / "backups", "not a folder");
  EXPECT_FALSE(make_backup(dir / "juego.vrn", stamp_for(0)).has_value());
}

TEST(ProjectBackups, DeleteWithBackupsRemovesOnlyThisProjectsBackups) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  write_text_file(project, "x");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(make_backup(project, stamp_for(i)).has_value());
  write_text_file(dir / "backups" / "otro - 2020-01-01 00-00-00.vrn", "otro");

  ASSERT_TRUE(delete_with_backups(project, true).has_value());
  EXPECT_FALSE(fs::exists(project));
  // The other project's backup survives and also keeps the folder in place.
  EXPECT_EQ(names_in(dir / "backups"), std::vector<std::string>{"otro - 2020-01-01 00-00-00.vrn"});

  // The folder goes once nothing else is in it; a file already gone is not a failure.
  write_text_file(dir / "otro.vrn", "x");
  // The last file in the folder is the 2020 backup of "otro", so deleting that project with its
  // backups empties the folder and removes it.
  ASSERT_TRUE(delete_with_backups(dir / "otro.vrn", true).has_value());
  EXPECT_FALSE(fs::exists(dir / "backups"));
  EXPECT_TRUE(delete_with_backups(dir / "otro.vrn", true).has_value());
  EXPECT_TRUE(delete_with_backups(dir / "otro.vrn", false).has_value());
}

TEST(ProjectBackups, DeleteWithoutBackupsKeepsThem) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  write_text_file(project, "x");
  ASSERT_TRUE(make_backup(project, stamp_for(0)).has_value());
  ASSERT_TRUE(delete_with_backups(project, false).has_value());
  // The list is worked out from the project's path, so it still finds backups after the project
  // file is gone.
  EXPECT_EQ(list_backups(project).size(), 1u);
}

TEST(ProjectBackups, FailingDeleteRemovesNothing) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  // Writing a file below the project path turns "juego.vrn" into a folder with content, which
  // makes the delete fail. The backups must then stay, as they may be all that is left.
  write_text_file(project / "dentro.txt", "a folder where the project was");
  write_text_file(dir / "backups" / ("juego - " + stamp_for(0) + ".vrn"), "x");
  EXPECT_FALSE(delete_with_backups(project, true).has_value());
  EXPECT_TRUE(fs::exists(dir / "backups" / ("juego - " + stamp_for(0) + ".vrn")));
}

TEST(ProjectBackups, ABackupsLinkIsNeverFollowed) {
  ScratchFolder dir;
  const auto project = dir / "proyectos" / "juego.vrn";
  write_text_file(project, "x");
  // Someone planted "backups" as a link to a folder of theirs, full of names that look like
  // backups of this project.
  const auto elsewhere = dir / "ajeno";
  // With 25 matching names, a rotation that followed the link would delete some of them, so the
  // final count of 25 shows that nothing went through it.
  for (int i = 0; i < 25; ++i) write_text_file(elsewhere / ("juego - " + stamp_for(i) + ".vrn"), "ajeno");
  fs::create_directory_symlink(elsewhere, dir / "proyectos" / "backups");

  EXPECT_FALSE(make_backup(project, stamp_for(30)).has_value());
  EXPECT_TRUE(list_backups(project).empty());
  // The link does not stop the project from being deleted; the link and its target are both left
  // as they were.
  ASSERT_TRUE(delete_with_backups(project, true).has_value());
  EXPECT_FALSE(fs::exists(project));
  EXPECT_EQ(names_in(elsewhere).size(), 25u);
  EXPECT_TRUE(fs::is_symlink(dir / "proyectos" / "backups"));
}

TEST(ProjectBackups, AKilledBackupLeavesNoShortCopyAndItsLeftoverGoesNextTime) {
  ScratchFolder dir;
  const auto project = dir / "juego.vrn";
  // 32 << 20 is 33,554,432 bytes, large enough that a copy takes noticeable time and the kill has
  // a good chance of landing in the middle of one.
  const std::string bytes(32 << 20, 'p');
  write_text_file(project, bytes);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child never leaves this loop, so it runs no test code of its own and ends only by the
    // signal. Using i % 20 keeps it on twenty names, which it then replaces again and again.
    for (int i = 0;; ++i) (void)make_backup(project, stamp_for(i % 20));
  }
  ::usleep(300000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  // Whatever the moment of the kill, every backup offered for restoring is whole.
  for (const auto& backup : list_backups(project)) {
    EXPECT_EQ(fs::file_size(backup.path), bytes.size()) << backup.path;
  }
  // Plant a leftover for certain, as if the kill had come mid-copy, and make the next backup.
  write_text_file(dir / "backups" / ("juego - " + stamp_for(40) + ".vrn.tmp" + std::to_string(child)), "medio");
  ASSERT_TRUE(make_backup(project, stamp_for(41)).has_value());
  for (const auto& name : names_in(dir / "backups")) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace voran
