// The one way every answer of a product server leaves.
//
// Each answer carries exactly three headers of its own: Content-Type, `Cache-Control: no-store`
// and `X-Content-Type-Options: nosniff`. Nothing else is added here: in particular no
// cross-origin header, so pages of other origins can never read an answer. The HTTP library adds
// only its framing headers (Content-Length, Connection/Keep-Alive); `enforce_response_headers`
// strips anything else a library path may have added. The one exception: a game page also
// carries its Content-Security-Policy (engine_routes.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <httplib.h>

namespace voran {

inline constexpr std::string_view kTextPlain = "text/plain";
inline constexpr std::string_view kTextPlainUtf8 = "text/plain; charset=utf-8";
inline constexpr std::string_view kApplicationJson = "application/json";
inline constexpr std::string_view kTextHtmlUtf8 = "text/html; charset=utf-8";
inline constexpr std::string_view kOkAnswer = R"({"ok":true})";

// Status + body + Content-Type.
void write_response(httplib::Response& response, int status, std::string body,
                    std::string_view content_type);

// Same, for a body shared with a store (sent without copying it).
void write_shared_response(httplib::Response& response, int status,
                           std::shared_ptr<const std::string> body, std::string_view content_type);

// A refusal without a message: empty body, "text/plain".
void write_refusal(httplib::Response& response, int status);

// A Spanish sentence for the user: "text/plain; charset=utf-8".
void write_message(httplib::Response& response, int status, std::string message);

// 200 {"ok":true} as "application/json".
void write_ok(httplib::Response& response);

// Last look at an answer before the library sends it: keeps only the three fixed headers and
// the library's framing headers, and gives answers that the library produced on its own (a
// request line it could not parse, ...) the fixed headers too.
void enforce_response_headers(httplib::Response& response);

}  // namespace voran
