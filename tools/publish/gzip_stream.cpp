/*
 * Compresses a whole byte string into one gzip stream with a single deflate call, which works
 * because the output buffer is sized for the worst case beforehand.
 */
#include "gzip_stream.h"

#include <zlib.h>

namespace voran::publish {

std::expected<std::string, std::string> gzip_compress(std::string_view data) {
  z_stream zs{};
  // 15 window bits + 16 selects the gzip wrapper instead of zlib's own.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::unexpected("zlib could not start");
  }
  // deflateBound reads the stream's settings, so it must follow deflateInit2.
  std::string out(deflateBound(&zs, data.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  const auto written = zs.total_out;
  deflateEnd(&zs);
  // Z_OK here would mean an unfinished stream.
  if (rc != Z_STREAM_END) return std::unexpected("zlib could not compress the archive");
  out.resize(written);
  return out;
}

}  // namespace voran::publish
