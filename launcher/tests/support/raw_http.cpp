#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace voran::testing {

namespace {

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Parses status line and headers from `raw` up to the blank line; returns the body offset.
std::size_t parse_head(const std::string& raw, RawAnswer& answer) {
  auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return std::string::npos;
  std::istringstream lines(raw.substr(0, end));
  std::string line;
  std::getline(lines, line);
  if (line.size() >= 12) answer.status = std::stoi(line.substr(9, 3));
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto name = lower(line.substr(0, colon));
    auto value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    answer.all_headers.emplace(name, value);
    auto& joined = answer.headers[name];
    joined = joined.empty() ? value : joined + ", " + value;
  }
  return end + 4;
}

}  // namespace

std::string RawAnswer::header(std::string_view name) const {
  auto it = headers.find(std::string(name));
  return it == headers.end() ? std::string() : it->second;
}

int connect_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

RawAnswer raw_request(std::uint16_t port, std::string_view request, RawOptions options) {
  RawAnswer answer;
  const int fd = connect_loopback(port);
  if (fd < 0) return answer;
  std::size_t sent = 0;
  while (sent < request.size()) {
    auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  if (options.close_write) ::shutdown(fd, SHUT_WR);

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  std::size_t body_at = std::string::npos;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd poll_fd{fd, POLLIN, 0};
    if (::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[65536];
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.raw.append(buffer, static_cast<std::size_t>(n));
    if (body_at == std::string::npos) body_at = parse_head(answer.raw, answer);
    if (body_at != std::string::npos) {
      // A HEAD answer announces the length of a body it does not send.
      std::size_t length = answer.has("content-length") && !request.starts_with("HEAD ")
                               ? std::stoul(answer.header("content-length"))
                               : 0;
      if (answer.raw.size() >= body_at + length) break;
    }
  }
  ::close(fd);
  if (body_at != std::string::npos) answer.body = answer.raw.substr(body_at);
  else answer.status = 0;
  return answer;
}

std::string build_request(std::string_view method, std::string_view target,
                          std::initializer_list<std::string> header_lines,
                          std::optional<std::string_view> body) {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  for (const auto& line : header_lines) text += line + "\r\n";
  if (body) text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  text += "\r\n";
  if (body) text += *body;
  return text;
}

}  // namespace voran::testing
