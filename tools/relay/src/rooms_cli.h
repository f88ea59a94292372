// `voran-relay rooms …`: makes and manages rooms in a data folder (the pages never create rooms).
// Prints one JSON value on success; one sentence on standard error and status 1 on failure.
#pragma once

#include <string>
#include <vector>

namespace voran::relay {

int run_rooms_command(const std::vector<std::string>& args);

}  // namespace voran::relay
