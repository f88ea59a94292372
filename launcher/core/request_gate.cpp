/*
 * Judges a request by its headers alone, holding the first value of each against the one expected
 * value. The checks share one helper, so a missing header fails just as a wrong one does.
 */
#include "request_gate.h"

#include "loopback_origin.h"

namespace voran {

const std::string* first_header(const httplib::Request& request, const std::string& name) {
  // The header map orders equal names by arrival, so the first of a range is the first sent.
  auto range = request.headers.equal_range(name);
  if (range.first == range.second) return nullptr;
  // Points into the request's own header map, so it must not be used after that entry is gone.
  return &range.first->second;
}

namespace {

bool header_equals(const httplib::Request& request, const std::string& name,
                   std::string_view expected) {
  const auto* value = first_header(request, name);
  return value != nullptr && *value == expected;
}

}  // namespace

bool passes_host_check(const httplib::Request& request, std::uint16_t port) {
  return header_equals(request, "host", loopback_host(port));
}

std::string_view request_path(std::string_view target) {
  // "/a?b#c" gives "/a"; with neither mark the whole target stays. The result is a view into
  // `target`, not a copy.
  return target.substr(0, target.find_first_of("?#"));
}

bool passes_request_gate(const httplib::Request& request, std::string_view token,
                         std::uint16_t port) {
  return header_equals(request, "x-vl", token) &&
         header_equals(request, "sec-fetch-site", "same-origin") &&
         header_equals(request, "origin", loopback_origin(port));
}

}  // namespace voran
