/*
 * Maps errno values to failure codes, with anything unlisted staying System.
 */
#include "os/system_failure.h"

#include <cerrno>
#include <cstring>

namespace voran::os {

Failure system_failure(int error) {
  FailureCode code = FailureCode::System;
  // ENOTDIR means a file stands where the path needs a folder, so nothing can exist below it.
  if (error == ENOENT || error == ENOTDIR) code = FailureCode::NotFound;
  if (error == EACCES || error == EPERM || error == ELOOP) code = FailureCode::NotAllowed;
  if (error == EFBIG) code = FailureCode::TooLarge;
  return Failure(code, std::strerror(error));
}

// Call it straight after the failing call, before another one changes errno.
Failure last_system_failure() { return system_failure(errno); }

}  // namespace voran::os
