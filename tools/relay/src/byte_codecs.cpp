/*
 * Hashes, encodes and compresses whole byte strings in memory, keeping no state between calls. The
 * two decoders expect that their input may be malformed and return an error string for it, while
 * hashing and compressing throw when the library call fails. Except in gzip_decompress, which
 * grows its result chunk by chunk, library output goes into a buffer sized beforehand and is cut
 * to the length written.
 */
#include "byte_codecs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace voran::relay {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

std::string base64url_encode(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends. Four bytes give a buffer of 9, of which 8 are written, and dropping
  // "==" leaves 6.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

std::expected<std::string, std::string> base64url_decode(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) {
    // The standard alphabet's own signs and any "=" are refused, so input must be in the unpadded
    // form that base64url_encode produces.
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
    else if (c == '+' || c == '/' || c == '=') return std::unexpected("base64url no válido");
  }
  const std::size_t padding = (4 - standard.size() % 4) % 4;
  // A length such as 5 leaves one character over, and its 6 bits cannot hold a byte.
  if (padding == 3) return std::unexpected("base64url no válido");
  standard.append(padding, '=');
  std::string out(standard.size() / 4 * 3, '\0');
  int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(standard.data()),
                                static_cast<int>(standard.size()));
  if (written < 0) return std::unexpected("base64url no válido");
  // EVP_DecodeBlock counts padding as zero bytes. Six characters get 2 signs of padding, decode to
  // 6 bytes and are cut back to 4.
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

std::string gzip_compress(std::string_view bytes) {
  z_stream z{};
  // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its own.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // A single call suffices because the buffer is at least deflateBound long; any result but
  // Z_STREAM_END is treated as failure.
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("gzip failed");
  return out;
}

std::expected<std::string, std::string> gzip_decompress(std::string_view bytes, std::size_t max_bytes) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::unexpected("gzip no válido");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[65536];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    // Damaged data ends the loop here, and so does empty input, for which inflate reports that it
    // can make no progress.
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - z.avail_out);
    // Checked after each chunk, so out exceeds max_bytes by at most one 64 KiB buffer before the
    // call gives up.
    if (out.size() > max_bytes) {
      inflateEnd(&z);
      return std::unexpected("el contenido descomprimido es demasiado grande");
    }
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated input
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::unexpected("gzip dañado o incompleto");
  return out;
}

bool looks_gzipped(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool equal_secrets(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace voran::relay
