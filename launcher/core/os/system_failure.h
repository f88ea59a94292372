// Turns an errno value into the core's Failure: the platform's own description as the message,
// with a code the callers branch on (missing, refused, anything else).
#pragma once

#include "failure.h"

namespace voran::os {

Failure system_failure(int error);

// The failure of the last system call on this thread.
Failure last_system_failure();

}  // namespace voran::os
