#include "os/random_bytes.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace voran::os {

void fill_random(std::span<std::uint8_t> bytes) {
  // The system-preferred generator (the one behind RtlGenRandom), no algorithm handle needed.
  const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) throw std::runtime_error("BCryptGenRandom failed");
}

}  // namespace voran::os
