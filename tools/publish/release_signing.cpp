/*
 * Puts three OpenSSL operations behind functions on byte strings: a SHA-256 digest in hexadecimal,
 * Base64 text, and an Ed25519 signature made with a key read from a PEM file. The small deleter
 * types let unique_ptr release the C file and the OpenSSL objects on each return path of the
 * signing.
 */
#include "release_signing.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace voran::publish {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string sha256_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    // High half first: the byte 0xAF becomes "af".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string base64(std::string_view data) {
  // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
  // appends. A 64-byte signature needs 88 + 1; the resize below drops the NUL.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::expected<std::string, std::string> ed25519_sign(const std::filesystem::path& private_key_pem,
                                                     std::string_view message) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(private_key_pem.c_str(), "rb"));
  if (!file) return std::unexpected("cannot open the private key file " + private_key_pem.string());
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
  // PEM_read_PrivateKey also loads other key types, such as RSA, so the type is checked
  // separately.
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
    return std::unexpected("the private key file does not hold an Ed25519 private key (PEM)");
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  std::string sig(64, '\0');
  // Goes in as the room available and comes back as the length written.
  std::size_t sig_len = sig.size();
  // Ed25519 signs the message itself in one pass: no separate digest.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &sig_len,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    return std::unexpected("signing failed");
  }
  sig.resize(sig_len);
  return sig;
}

}  // namespace voran::publish
