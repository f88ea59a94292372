// The operating-system file layer: reading with a ceiling, replacing a file while other writers
// of the same path run, and the leftovers of killed writers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "atomic_write.h"
#include "os/atomic_file.h"
#include "os/file_read.h"
#include "os/stale_temporaries.h"
#include "support/scratch_folder.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;

// The id of a process that has ended (and been reaped).
pid_t ended_process() {
  const pid_t child = ::fork();
  // The child leaves through _exit so that it does not run exit handlers or flush output buffers
  // copied from the test process. The parent then reaps it, because an unreaped child would still
  // hold its process id.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Builds the name of a writer's temporary by hand: juego.vrn with process 123 becomes
// juego.vrn.tmp123.
fs::path temporary_of(const fs::path& target, pid_t pid) {
  return fs::path(target.native() + ".tmp" + std::to_string(pid));
}

TEST(OsFiles, ReadFileKeepsToItsCeilingAndNamesEachFailure) {
  ScratchFolder dir;
  write_text_file(dir / "diez.txt", "0123456789");
  fs::create_directories(dir / "carpeta");
  struct Case {
    const char* name;
    std::uint64_t limit;
    std::optional<FailureCode> failure;
  };
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. A folder is
  // reported as Invalid, which keeps it distinct from a missing file.
  for (const auto& c : {Case{"diez.txt", 10, std::nullopt}, Case{"diez.txt", 9, FailureCode::TooLarge},
                        Case{"no.txt", 100, FailureCode::NotFound}, Case{"carpeta", 100, FailureCode::Invalid}}) {
    auto read = os::read_file(dir / c.name, c.limit);
    if (!c.failure) {
      ASSERT_TRUE(read) << c.name;
      EXPECT_EQ(*read, "0123456789");
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().code(), *c.failure) << c.name;
      EXPECT_FALSE(read.error().message().empty());
    }
  }
  // A file that is not regular (no size to look at first) is still cut at the ceiling.
  auto endless = os::read_file("/dev/zero", 1 << 20);
  // /dev/zero never ends, so a read that relied on reaching the end would not return. Here it
  // stops at 1 MiB.
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().code(), FailureCode::TooLarge);
}

TEST(OsFiles, WritersOfOnePathTakeTurnsAndEachSucceedsWithItsWholeBytes) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  constexpr int kWriters = 8;
  constexpr int kRounds = 20;
  // Atomic because the writer threads add to it at the same time. It is checked on the test thread
  // once they have been joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Each writer has its own length and letter. Writer 3, for example, writes 262147 bytes of
      // 'd', so the size of the final file tells which writer came last.
      const std::string bytes(256 * 1024 + w, static_cast<char>('a' + w));
      for (int r = 0; r < kRounds; ++r) {
        if (!atomic_write(target, bytes)) ++failures;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  const std::string now = read_text_file(target);
  ASSERT_GE(now.size(), 256u * 1024);
  // A size of 262147 gives w = 3, and the whole file must then be 'd'; a mixture of two writers or
  // a cut file would not match. The size check above keeps this unsigned subtraction from
  // wrapping.
  const std::size_t w = now.size() - 256 * 1024;
  EXPECT_EQ(now, std::string(256 * 1024 + w, static_cast<char>('a' + w)));
  // Only the target may remain in the folder, with no temporary from any of the 160 writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(OsFiles, LeftoversOfEndedWritersGoBeforeTheSamePathIsWrittenAgain) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  const pid_t ended = ended_process();
  // Of these three files only the first may go. The second belongs to another target, and the
  // third has no process id after .tmp.
  write_text_file(temporary_of(target, ended), std::string(4096, 'x'));
  write_text_file(temporary_of(dir / "otro.vrn", ended), "other target");
  write_text_file(dir / "juego.vrn.tmpabc", "not a process id");
  // A writer that still runs (another launcher mid-save) keeps its file.
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  write_text_file(temporary_of(target, running), "in progress");

  // The paused child must stay alive during this call, because its temporary is kept on account of
  // its running process. It is killed and reaped only afterwards.
  ASSERT_TRUE(atomic_write(target, "nuevo"));
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);

  EXPECT_EQ(read_text_file(target), "nuevo");
  EXPECT_FALSE(fs::exists(temporary_of(target, ended)));
  EXPECT_TRUE(fs::exists(temporary_of(target, running)));
  EXPECT_TRUE(fs::exists(temporary_of(dir / "otro.vrn", ended)));
  EXPECT_TRUE(fs::exists(dir / "juego.vrn.tmpabc"));
}

TEST(OsFiles, TemporaryNamesAreReadBack) {
  struct Case {
    const char* name;
    std::optional<pid_t> pid;
  };
  // A name needs a base and a positive decimal id with nothing after it. The last case has only
  // digits, but the number does not fit in a pid_t.
  for (const auto& c : {Case{"a.vrn.tmp123", 123}, Case{"a.vrn.tmp", std::nullopt}, Case{"a.vrn.tmp0", std::nullopt},
                        Case{"a.vrn.tmp12x", std::nullopt}, Case{".tmp5", std::nullopt},
                        Case{"a.vrn.tmp99999999999", std::nullopt}}) {
    auto parsed = os::parse_temporary_name(c.name);
    EXPECT_EQ(parsed.has_value(), c.pid.has_value()) << c.name;
    if (parsed && c.pid) {
      EXPECT_EQ(parsed->pid, *c.pid);
      EXPECT_EQ(parsed->base, "a.vrn");
    }
  }
}

TEST(OsFiles, AnAbandonedReplacementLeavesTheTargetAndNoTemporary) {
  ScratchFolder dir;
  const auto target = dir / "state.json";
  write_text_file(target, "viejo");
  {
    // Leaving this block without a commit destroys the AtomicFile, which has to remove its
    // temporary and leave the target as it was.
    auto file = os::AtomicFile::create(target, dir / "state.json.tmp", os::TemporaryOpening::Truncate);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->append("a medias"));
  }
  EXPECT_EQ(read_text_file(target), "viejo");
  EXPECT_FALSE(fs::exists(dir / "state.json.tmp"));
}

// Descriptors of this process that still point at a file removed from `folder`.
int descriptors_on_removed_files(const fs::path& folder) {
  int count = 0;
  // Linux lists each open descriptor here as a link to its file, and the link text of a removed
  // file ends in " (deleted)". Links that cannot be read are skipped, since a descriptor may close
  // during the walk.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string where = fs::read_symlink(entry.path(), error).native();
    if (!error && where.starts_with(folder.native()) && where.ends_with(" (deleted)")) ++count;
  }
  return count;
}

TEST(OsFiles, ALargeReplacementKeepsEveryByteAndLetsGoOfTheOldFile) {
  ScratchFolder dir;
  const auto target = dir / "juego.vrn";
  write_text_file(target, std::string(6 << 20, 'v'));
  // Pieces of uneven sizes past several writeback steps, each byte telling where it belongs.
  std::string expected;
  // The text is 21 MiB plus 123 bytes, and the letter at index i is 'a' + i % 23, so index 25
  // holds 'c'. As 23 shares no factor with a power of two, a block moved by such a distance would
  // show.
  for (std::size_t i = 0; expected.size() < (21u << 20) + 123; ++i) expected.push_back(static_cast<char>('a' + i % 23));
  {
    auto file = os::AtomicFile::create(target, dir / "juego.vrn.tmp1");
    ASSERT_TRUE(file);
    // The sizes run 1, 4099, 16393 and so on. The position advances by the old size before the
    // next size is computed, and substr shortens the last piece to what is left.
    for (std::size_t at = 0, piece = 1; at < expected.size(); at += piece, piece = piece * 3 % 1'000'003 + 4096) {
      ASSERT_TRUE(file->append(std::string_view(expected).substr(at, piece)));
    }
    ASSERT_TRUE(file->commit());
  }
  EXPECT_EQ(read_text_file(target), expected);
  EXPECT_FALSE(fs::exists(dir / "juego.vrn.tmp1"));
  // The replaced file is closed after the commit, on another thread: wait for it, not for ever.
  for (int i = 0; i < 500 && descriptors_on_removed_files(dir.path()) != 0; ++i) {
    // 500 rounds of 10 ms limit the wait to about five seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(descriptors_on_removed_files(dir.path()), 0);
}

}  // namespace
}  // namespace voran
