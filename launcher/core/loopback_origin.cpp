/*
 * Builds the origin from the host text, so both spell address and port alike.
 */
#include "loopback_origin.h"

namespace voran {

std::string loopback_host(std::uint16_t port) { return std::string(kLoopbackAddress) + ":" + std::to_string(port); }

std::string loopback_origin(std::uint16_t port) { return "http://" + loopback_host(port); }

}  // namespace voran
