/*
 * Reads a whole file into a string under a size ceiling. The descriptor is opened first and then
 * examined with fstat, so the checks and the reads concern the same file even if the path is
 * replaced meanwhile. The reported size can refuse a regular file early, but the running total in
 * the read loop is what enforces the limit.
 */
#include "os/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/system_failure.h"
#include "os/unique_descriptor.h"

namespace voran::os {
namespace {

// Reserving the declared size of a huge file would cost memory before a byte is read.
constexpr std::uint64_t kReserveCeiling = 64ull << 20;

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit) {
  UniqueDescriptor file = open_retrying(path, O_RDONLY | O_CLOEXEC);
  if (!file) return fail(last_system_failure());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(last_system_failure());
  if (S_ISDIR(info.st_mode)) return fail(FailureCode::Invalid, "Es una carpeta");
  // A negative size would turn into a huge unsigned number in the cast and be refused as too
  // large.
  const auto declared = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  if (S_ISREG(info.st_mode) && declared > limit) {
    return fail(FailureCode::TooLarge, "El archivo es demasiado grande");
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min({declared, limit, kReserveCeiling})));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(last_system_failure());
    if (n == 0) break;
    // Checked before the append, so the string never holds more than the limit. With a limit of
    // 100000, a first chunk of 65536 fits and a second full one, making 131072, fails.
    if (bytes.size() + static_cast<std::uint64_t>(n) > limit) {
      return fail(FailureCode::TooLarge, "El archivo es demasiado grande");
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace voran::os
