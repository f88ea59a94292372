/*
 * Works out from the headers whether a body follows and how long it claims to be, then pulls it
 * through the library's reader in pieces. Chunked coding overrides any Content-Length. The two
 * limited readers refuse an unreadable length first, then leave early when there is no body, then
 * hold the declared length against the limit. They count again as bytes arrive, because a chunked
 * body declares no length.
 */
#include "request_body.h"

#include <algorithm>
#include <charconv>

#include "request_gate.h"

namespace voran {

namespace {

bool is_chunked(const httplib::Request& request) {
  const auto* coding = first_header(request, "Transfer-Encoding");
  return coding != nullptr && coding->find("chunked") != std::string::npos;
}

}  // namespace

std::optional<std::uint64_t> declared_length(const httplib::Request& request) {
  if (is_chunked(request)) return std::nullopt;
  const auto* text = first_header(request, "Content-Length");
  if (text == nullptr || text->empty()) return std::nullopt;
  // The HTTP library reads the length with strtoull, which takes one leading plus sign; read it the
  // same way so both agree on how many bytes follow.
  std::string_view digits = *text;
  // "+12" gives 12. "++1" still fails, because from_chars takes no plus sign itself.
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Both tests are needed: from_chars reads "12abc" as 12 without an error and only the end
  // position shows the rest, while a number beyond 64 bits is reported through the error code.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool has_unreadable_length(const httplib::Request& request) {
  if (is_chunked(request)) return false;
  const auto* text = first_header(request, "Content-Length");
  // An empty Content-Length counts as unreadable too: the header is there, but it yields no
  // number.
  return text != nullptr && !declared_length(request);
}

bool declares_body(const httplib::Request& request) {
  if (is_chunked(request)) return true;
  // An unreadable length gives false here, just like no body, so stream_body and read_body must
  // ask has_unreadable_length before this.
  auto length = declared_length(request);
  return length && *length > 0;
}

std::expected<std::uint64_t, BodyReadError> stream_body(const httplib::Request& request,
                                                        const httplib::ContentReader& reader, std::uint64_t limit,
                                                        const std::function<void(std::string_view)>& sink) {
  if (has_unreadable_length(request)) return std::unexpected(BodyReadError::ReadFailed);
  if (!declares_body(request)) return 0;
  if (auto length = declared_length(request); length && *length > limit) {
    return std::unexpected(BodyReadError::TooLarge);
  }
  std::uint64_t received = 0;
  bool too_large = false;
  bool complete = reader([&](const char* data, std::size_t size) {
    // With a limit of 10 and two pieces of 6 bytes, the first reaches the sink and the second
    // makes 12 and stops the read. The sink may therefore hold part of a body when an error is
    // returned.
    if (received + size > limit) {
      too_large = true;
      return false;
    }
    received += size;
    sink(std::string_view(data, size));
    return true;
  });
  // Tested before `complete`, because stopping from the callback makes the reader report failure
  // as well.
  if (too_large) return std::unexpected(BodyReadError::TooLarge);
  if (!complete) return std::unexpected(BodyReadError::ReadFailed);
  return received;
}

std::expected<std::string, BodyReadError> read_body(const httplib::Request& request,
                                                    const httplib::ContentReader& reader,
                                                    std::size_t limit, std::size_t reserve_cap) {
  std::string body;
  // A length nobody can read is a broken request, not an empty body: taking it as empty would let
  // a save replace a project with nothing.
  if (has_unreadable_length(request)) return std::unexpected(BodyReadError::ReadFailed);
  if (!declares_body(request)) return body;
  if (auto length = declared_length(request)) {
    if (*length > limit) return std::unexpected(BodyReadError::TooLarge);
    // The declared length is only a claim, so it reserves no more than the cap; beyond that the
    // string grows with the bytes that really arrive.
    body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, reserve_cap)));
  }
  bool too_large = false;
  bool complete = reader([&](const char* data, std::size_t size) {
    if (body.size() + size > limit) {
      too_large = true;
      return false;
    }
    body.append(data, size);
    return true;
  });
  if (too_large) return std::unexpected(BodyReadError::TooLarge);
  if (!complete) return std::unexpected(BodyReadError::ReadFailed);
  return body;
}

std::string read_body_prefix(const httplib::Request& request, const httplib::ContentReader& reader,
                             std::size_t keep) {
  std::string body;
  if (!declares_body(request)) return body;
  reader([&](const char* data, std::size_t size) {
    // The subtraction cannot wrap: the callback stops the read once `keep` is reached. With keep
    // 10 and pieces of 6 and 8 bytes, it takes 6, then 4.
    body.append(data, std::min(size, keep - body.size()));
    return body.size() < keep;
  });
  return body;
}

}  // namespace voran
