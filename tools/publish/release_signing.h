// Ed25519 signing, SHA-256 and Base64 through OpenSSL's EVP interface.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace voran::publish {

// Lower-case hexadecimal SHA-256 digest.
std::string sha256_hex(std::string_view data);

// Standard Base64 without line breaks.
std::string base64(std::string_view data);

// Signs message with the Ed25519 private key in the PEM file; answers the 64 signature bytes.
std::expected<std::string, std::string> ed25519_sign(const std::filesystem::path& private_key_pem,
                                                     std::string_view message);

}  // namespace voran::publish
