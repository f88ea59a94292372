#include "response_writer.h"

#include <array>

namespace voran {

namespace {

// httplib's set_header appends, so the map is cleared first: one value per header.
void set_fixed_headers(httplib::Response& response, std::string_view content_type) {
  response.headers.clear();
  response.set_header("Content-Type", std::string(content_type));
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
}

// Headers the library may add for framing, and the policy that only game pages carry
// (engine_routes); everything else is removed before sending.
bool is_allowed_header(const std::string& name) {
  static constexpr std::array<std::string_view, 7> allowed{
      "content-type",   "cache-control", "x-content-type-options",
      "content-length", "connection",    "keep-alive", "content-security-policy"};
  for (auto a : allowed) {
    if (name.size() == a.size() &&
        std::equal(name.begin(), name.end(), a.begin(), [](char x, char y) {
          return (x >= 'A' && x <= 'Z' ? x + 32 : x) == y;
        }))
      return true;
  }
  return false;
}

}  // namespace

void write_response(httplib::Response& response, int status, std::string body,
                    std::string_view content_type) {
  response.status = status;
  set_fixed_headers(response, content_type);
  response.body = std::move(body);
}

void write_shared_response(httplib::Response& response, int status,
                           std::shared_ptr<const std::string> body,
                           std::string_view content_type) {
  response.status = status;
  response.body.clear();
  const auto size = body->size();
  // The provider streams straight from the shared buffer; set_content_provider would also set
  // Content-Type, which the fixed headers below then replace.
  response.set_content_provider(
      size, std::string(content_type),
      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body->data() + offset, length);
      });
  set_fixed_headers(response, content_type);
}

void write_refusal(httplib::Response& response, int status) {
  write_response(response, status, {}, kTextPlain);
}

void write_message(httplib::Response& response, int status, std::string message) {
  write_response(response, status, std::move(message), kTextPlainUtf8);
}

void write_ok(httplib::Response& response) {
  write_response(response, 200, std::string(kOkAnswer), kApplicationJson);
}

void enforce_response_headers(httplib::Response& response) {
  for (auto it = response.headers.begin(); it != response.headers.end();) {
    it = is_allowed_header(it->first) ? std::next(it) : response.headers.erase(it);
  }
  // An answer the library made on its own (unparsable request, bad range, ...): refusal form.
  if (!response.has_header("X-Content-Type-Options")) {
    response.body.clear();
    for (const char* name : {"Content-Type", "Cache-Control", "Content-Length"})
      response.headers.erase(name);
    response.set_header("Content-Type", std::string(kTextPlain));
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Length", "0");
  }
  // A connection we close carries no keep-alive offer.
  if (response.get_header_value("Connection") == "close") response.headers.erase("Keep-Alive");
}

}  // namespace voran
