// SHA-256, base64url and gzip through OpenSSL and zlib.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace voran::relay {

// Lower-case hexadecimal SHA-256 digest.
std::string sha256_hex(std::string_view bytes);
// URL-safe base64 without the trailing "=" signs.
std::string base64url_encode(std::string_view bytes);
std::expected<std::string, std::string> base64url_decode(std::string_view text);
std::string gzip_compress(std::string_view bytes);
// Refuses output above max_bytes so a small bomb cannot exhaust memory.
std::expected<std::string, std::string> gzip_decompress(std::string_view bytes, std::size_t max_bytes);
bool looks_gzipped(std::string_view bytes);
// Compares secrets in time that does not depend on where they differ.
bool equal_secrets(std::string_view a, std::string_view b);

}  // namespace voran::relay
