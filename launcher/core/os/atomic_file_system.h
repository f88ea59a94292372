// What AtomicFile asks of the operating system. atomic_file.cpp holds the steps every system
// shares; atomic_file_system.cpp (and its windows/ counterpart) answers these.
#pragma once

#include <cstdint>
#include <filesystem>

#include "os/atomic_file.h"
#include "os/unique_descriptor.h"

namespace voran::os::atomic_file_system {

// The permission bits a new temporary file starts with when the caller names none.
unsigned creation_mode_for(const std::filesystem::path& target);

UniqueDescriptor open_temporary(const std::filesystem::path& temporary, unsigned mode,
                                TemporaryOpening opening);

// Asks the disk to start writing bytes [from, to) of the file; only a hint, and a no-op where
// the system has none.
void start_writeback(int fd, std::uint64_t from, std::uint64_t to);

void remove_temporary(const std::filesystem::path& temporary);

// Puts the flushed and closed temporary file in the target's place, durably: once this answers
// success, a power cut brings back the new bytes.
Result<void> replace_target(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace voran::os::atomic_file_system
