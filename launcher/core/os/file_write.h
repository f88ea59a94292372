// Writing bytes to a descriptor or a file, with the retries every writer needs.
#pragma once

#include <filesystem>
#include <string_view>

#include "failure.h"
#include "os/unique_descriptor.h"

namespace voran::os {

// Writes every byte: goes on after short writes, retries writes a signal interrupted, and fails
// (EIO) on a write that makes no progress instead of looping for ever.
Result<void> write_all(int fd, std::string_view bytes);

// fsync(2), retried while a signal interrupts it.
Result<void> sync_descriptor(int fd);

// Creates or truncates the file (following a link there, like any ordinary write), writes every
// byte and closes it, reporting a delayed write error.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace voran::os
