// The Session Token: 32 lowercase hexadecimal digits, created once per run from the operating
// system's random source. Kept in memory only; the Engine page presents it in `x-vl`.
#pragma once

#include <string>

namespace voran {

std::string make_session_token();

}  // namespace voran
