// Gzip (RFC 1952) compression of a byte string with zlib.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace voran::publish {

std::expected<std::string, std::string> gzip_compress(std::string_view data);

}  // namespace voran::publish
