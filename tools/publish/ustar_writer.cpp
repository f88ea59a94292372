/*
 * Builds a complete tar archive in memory: a header block filled field by field at fixed offsets,
 * then the data, its padding and the end marker. The checksum is entered last because it covers
 * all the other header bytes.
 */
#include "ustar_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace voran::publish {
namespace {

constexpr std::size_t kBlock = 512;

// Writes value as zero-padded octal digits followed by a NUL into a field of `width` bytes.
void put_octal(std::string& header, std::size_t at, std::size_t width, std::uint64_t value) {
  std::string digits(width - 1, '0');
  // Fills from the right, three bits per digit: 0644 in a field of 8 gives "0000644". Whatever is
  // left of value when the digits run out means it was too large.
  for (std::size_t i = width - 1; i-- > 0 && value > 0; value >>= 3) digits[i] = char('0' + (value & 7));
  if (value != 0) throw std::length_error("value does not fit the tar header field");
  header.replace(at, width - 1, digits);
  header[at + width - 1] = '\0';
}

// Adds no terminator; the zero-filled header supplies it. The caller must keep text within its
// field.
void put_text(std::string& header, std::size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::string ustar_single_file(std::string_view name, std::string_view data, std::int64_t mtime) {
  if (name.empty() || name.size() > 100) throw std::length_error("tar entry name must be 1 to 100 bytes");
  std::string header(kBlock, '\0');
  put_text(header, 0, name);
  put_octal(header, 100, 8, 0644);          // mode
  put_octal(header, 108, 8, 0);             // uid
  put_octal(header, 116, 8, 0);             // gid
  put_octal(header, 124, 12, data.size());  // size
  put_octal(header, 136, 12, static_cast<std::uint64_t>(std::max<std::int64_t>(mtime, 0)));
  header[156] = '0';  // regular file
  put_text(header, 257,
           std::string_view("ustar\0"
                            "00",
                            8));
  // The checksum is computed with its own field read as eight spaces.
  std::fill(header.begin() + 148, header.begin() + 156, ' ');
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  char check[8];
  // Six digits suffice: 512 bytes of 255 sum to 130560, octal 377000.
  std::snprintf(check, sizeof check, "%06o", sum);
  put_text(header, 148, std::string_view(check, 6));
  header[154] = '\0';
  header[155] = ' ';

  std::string archive = header;
  archive.append(data);
  // The outer modulo avoids a needless block: 1000 bytes get 24 of padding, 1024 get none.
  archive.append((kBlock - data.size() % kBlock) % kBlock, '\0');
  archive.append(2 * kBlock, '\0');
  return archive;
}

}  // namespace voran::publish
