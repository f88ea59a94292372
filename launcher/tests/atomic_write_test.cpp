// A project file is either the old bytes or the new ones: never half written, whatever happens
// to the writer.
#include "atomic_write.h"

#include "os/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch_folder.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;

// Runs `body` in a child process and returns its exit status (or -signal).
template <typename Body>
int in_child(Body body) {
  const pid_t child = ::fork();
  // The child leaves through _exit, so it never returns into the test runner or runs the parent's
  // cleanup, such as the destructor of the scratch folder.
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // _exit(3) in the body gives 3; death by SIGKILL, signal 9, gives -9, so a crash cannot pass for
  // a status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  write_text_file(target, "viejo");
  ASSERT_TRUE(atomic_write(target, "nuevo contenido").has_value());
  EXPECT_EQ(read_text_file(target), "nuevo contenido");
  EXPECT_FALSE(fs::exists(atomic_temporary_path(target)));
  // The process id in the name keeps two processes writing the same target off each other's
  // temporary.
  EXPECT_EQ(atomic_temporary_path(target).string(), target.string() + ".tmp" + std::to_string(::getpid()));
  const std::string big(3 << 20, 'x');
  ASSERT_TRUE(atomic_write(target, big).has_value());
  EXPECT_EQ(fs::file_size(target), big.size());
}

TEST(AtomicWrite, WriterDyingBeforeTheRenameLeavesTheOldFile) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  write_text_file(target, "viejo");
  const int status = in_child([&] {
    // Everything up to the rename, then the process ends as if killed.
    auto file = os::AtomicFile::create(target, atomic_temporary_path(target));
    // Status 3 means the set-up failed. Leaving by _exit skips the destructor of `file`, so
    // nothing tidies up after the write, as in a real kill.
    if (!file || !file->append(std::string(1 << 20, 'n'))) ::_exit(3);
    ::_exit(0);
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read_text_file(target), "viejo");
}

TEST(AtomicWrite, WriterKilledMidWriteLeavesTheOldFile) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  write_text_file(target, "viejo");
  // Forked by hand because the parent needs the process id; 64 MiB a round makes it likely that
  // the kill lands inside a write.
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string chunk(64 << 20, 'n');
    for (;;) (void)atomic_write(target, chunk);
  }
  ::usleep(150000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const std::string now = read_text_file(target);
  // Both contents are right, since a round may have finished before the kill. A failure prints the
  // size, not 64 MiB of text.
  EXPECT_TRUE(now == "viejo" || now == std::string(64 << 20, 'n')) << now.size();
}

TEST(AtomicWrite, FailingWriteReportsTheErrorAndKeepsTheTarget) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  write_text_file(target, "viejo");
  // A file-size limit makes the write fail part-way, like a full disk.
  const int status = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Writing past 4096 bytes raises SIGXFSZ, which would end the process; ignored, it lets the
    // write fail with an error instead. The limit is set in the child so the test runner keeps its
    // own.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto result = atomic_write(target, std::string(100000, 'n'));
    // The status names the failed check: 2 for a reported success, 3 for another message, 4 for a
    // temporary left behind.
    if (result.has_value()) ::_exit(2);
    if (result.error().message() != "File too large") ::_exit(3);
    if (fs::exists(atomic_temporary_path(target))) ::_exit(4);
    ::_exit(0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_text_file(target), "viejo");
}

TEST(AtomicWrite, ImpossibleTargetsFailWithTheSystemsDescription) {
  ScratchFolder dir;
  auto missing_folder = atomic_write(dir / "no" / "juego.vrn", "x");
  ASSERT_FALSE(missing_folder.has_value());
  EXPECT_EQ(missing_folder.error().message(), "No such file or directory");

  fs::create_directories(dir / "carpeta.vrn" / "dentro");
  auto over_folder = atomic_write(dir / "carpeta.vrn", "x");
  ASSERT_FALSE(over_folder.has_value());
  EXPECT_EQ(over_folder.error().message(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(dir / "carpeta.vrn" / "dentro"));
  EXPECT_FALSE(fs::exists(atomic_temporary_path(dir / "carpeta.vrn")));
}

TEST(AtomicWrite, TheNewFileKeepsTheTargetsPermissions) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  // 0444 comes last, so no later pass has to write into a read-only file.
  for (const auto perms : {fs::perms(0600), fs::perms(0640), fs::perms(0444)}) {
    write_text_file(target, "viejo");
    fs::permissions(target, perms);
    ASSERT_TRUE(atomic_write(target, "nuevo").has_value());
    EXPECT_EQ(read_text_file(target), "nuevo");
    EXPECT_EQ(fs::status(target).permissions(), perms) << static_cast<int>(perms);
  }
}

TEST(AtomicWrite, ALinkLeftAtTheTemporaryNameNeverReceivesTheBytes) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  const auto other = dir / "otro.txt";
  using Plant = void (*)(const fs::path&, const fs::path&);
  // Opening a symbolic link follows it to the other file, and a hard link is that file, so writing
  // through either would change otro.txt.
  const Plant plants[] = {
      [](const fs::path& to, const fs::path& at) { fs::create_symlink(to, at); },
      [](const fs::path& to, const fs::path& at) { fs::create_hard_link(to, at); },
  };
  for (const auto plant : plants) {
    write_text_file(other, "ajeno");
    // Creating a link fails on a name that exists; removing a name that does not is no error.
    fs::remove(atomic_temporary_path(target));
    plant(other, atomic_temporary_path(target));
    ASSERT_TRUE(atomic_write(target, "nuevo").has_value());
    EXPECT_EQ(read_text_file(target), "nuevo");
    // Renaming the planted symbolic link onto the target would leave a link here.
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(read_text_file(other), "ajeno");
    EXPECT_FALSE(fs::exists(atomic_temporary_path(target)));
  }
}

}  // namespace
}  // namespace voran
