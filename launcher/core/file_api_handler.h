// The door from the Engine server to the project-file API (`/__vl/fs/...`).
//
// How it is called: the Engine's product server hands every POST whose path begins with
// `/__vl/fs/` to `FileApiHandler::handle`, but only after the request passed the Host Check and
// the Request Gate (token, same-origin fetch, own origin). Other methods on that prefix never
// get here (they go to page serving, which refuses them).
//
//   - `endpoint` is the rest of the path after `/__vl/fs/`, exactly as received (not decoded,
//     query already cut off): "save", "saveas", "open", ... or anything else (answer 404).
//   - The body has NOT been read. Read it with `body` (httplib's ContentReader: call it with a
//     receiver `bool(const char*, size_t)`; return false to stop) or leave it unread.
//     `request.get_header_value("Content-Length")` is the declared length when there is one.
//   - Answer only through `write_response` / `write_message` of response_writer.h, so the fixed
//     headers are always present.
//   - The call runs on an HTTP worker thread of its own and does NOT hold the server's
//     ordinary-request lock: a native dialog may stay open as long as the user likes while
//     the page, hello, title and game routes keep answering. It may run concurrently with other
//     file-API calls, so the handler guards its own shared state.
//   - Exceptions must not escape (the server answers 500 with an empty body if one does).
#pragma once

#include <string>

#include <httplib.h>

namespace voran {

class FileApiHandler {
 public:
  virtual ~FileApiHandler() = default;
  virtual void handle(const std::string& endpoint, const httplib::Request& request,
                      httplib::Response& response, const httplib::ContentReader& body) = 0;
};

}  // namespace voran
