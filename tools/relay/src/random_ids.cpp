/*
 * Draws identifiers, tokens and keys from the kernel's random source and turns the bytes into text
 * in which each value is equally likely. Nothing is kept between calls.
 */
#include "random_ids.h"

#include <sys/random.h>

#include <stdexcept>
#include <string_view>

namespace voran::relay {
namespace {

// getrandom may hand over fewer bytes than asked, so the loop moves on by what arrived until the
// buffer is full.
void fill_random(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t got = getrandom(out, size, 0);
    if (got < 0) throw std::runtime_error("getrandom failed");
    out += got;
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace

std::uint32_t random_u32() {
  std::uint32_t value = 0;
  fill_random(&value, sizeof value);
  return value;
}

std::string random_base36(std::size_t n) {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  out.reserve(n);
  unsigned char byte = 0;
  while (out.size() < n) {
    fill_random(&byte, 1);
    // Bytes 252 to 255 are drawn again, or the characters 0 to 3 would come up more often than the
    // rest.
    if (byte < 252) out.push_back(kAlphabet[byte % 36]);  // 252 = 7 × 36
  }
  return out;
}

std::string random_hex(std::size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string raw(bytes, '\0');
  fill_random(raw.data(), raw.size());
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char c : raw) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string random_six_digits() {
  // Rejection keeps every key equally likely: 4,294,800,000 is a multiple of 900,000.
  std::uint32_t value = 0;
  do value = random_u32();
  while (value >= 4294800000u);
  // The largest accepted value, 4294799999, leaves 899999 and so gives 999999.
  return std::to_string(100000 + value % 900000);
}

bool is_six_digits(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace voran::relay
