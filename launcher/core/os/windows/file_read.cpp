/*
 * Reads a whole file into a string, refusing one that exceeds the caller's limit. The limit is
 * checked against the declared length before reading and again on each chunk, since a file can
 * grow while it is read.
 */
#include "os/file_read.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "os/system_failure.h"
#include "os/unique_descriptor.h"

namespace voran::os {
namespace {

// Bounds only the memory reserved up front; longer contents still fit, growing by append.
constexpr std::uint64_t kReserveCeiling = 64ull << 20;

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t limit) {
  // The CRT cannot open a folder at all; say what it is instead of "access denied".
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail(FailureCode::Invalid, "Es una carpeta");
  }
  UniqueDescriptor file = open_retrying(path, _O_RDONLY);
  if (!file) return fail(last_system_failure());
  const __int64 length = ::_filelengthi64(file.get());
  // A failed length query returns -1, taken as 0, so the read loop alone then decides.
  const auto declared = static_cast<std::uint64_t>(std::max<__int64>(length, 0));
  if (declared > limit) return fail(FailureCode::TooLarge, "El archivo es demasiado grande");
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min({declared, limit, kReserveCeiling})));
  char chunk[1 << 16];
  for (;;) {
    const int n = ::_read(file.get(), chunk, sizeof chunk);
    if (n < 0) return fail(last_system_failure());
    if (n == 0) break;
    // Exactly `limit` bytes are accepted: with a limit of 10, the eleventh byte fails.
    if (bytes.size() + static_cast<std::uint64_t>(n) > limit) {
      return fail(FailureCode::TooLarge, "El archivo es demasiado grande");
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace voran::os
