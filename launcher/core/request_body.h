// Reading a request body through the HTTP library's ContentReader, with the declared length
// inspected first.
//
// A request that carries neither Content-Length nor chunked transfer coding has no body (the
// library would otherwise wait for the peer to close), so `read_body` returns it empty without
// reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <functional>
#include <string>
#include <string_view>

#include <httplib.h>

namespace voran {

// The Content-Length value when present and a decimal number (one leading "+" allowed, as the
// HTTP library reads it), and not chunked.
std::optional<std::uint64_t> declared_length(const httplib::Request& request);

// True when the request says a body follows (a Content-Length above 0, or chunked coding).
bool declares_body(const httplib::Request& request);

enum class BodyReadError { TooLarge, ReadFailed };

// Hands the body to `sink` piece by piece as it arrives, with the checks of read_body: a
// declared length above `limit` is TooLarge before anything is read, a body running past the
// limit is TooLarge as soon as it does (the piece that crosses it never reaches the sink), and a
// body that ends early or cannot be read is ReadFailed. Returns the number of bytes received.
std::expected<std::uint64_t, BodyReadError> stream_body(const httplib::Request& request,
                                                        const httplib::ContentReader& reader, std::uint64_t limit,
                                                        const std::function<void(std::string_view)>& sink);

// Reads at most `limit` bytes (a longer body is TooLarge), reserving the declared length up to
// `reserve_cap` in advance. A Content-Length that is not a number is ReadFailed.
std::expected<std::string, BodyReadError> read_body(const httplib::Request& request,
                                                    const httplib::ContentReader& reader,
                                                    std::size_t limit, std::size_t reserve_cap);

// Reads up to `keep` bytes and stops (the rest stays unread); a read error keeps what was read.
std::string read_body_prefix(const httplib::Request& request, const httplib::ContentReader& reader,
                             std::size_t keep);

}  // namespace voran
