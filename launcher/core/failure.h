// The one result type of the core for failures that are part of normal operation: a missing
// file, a refused request, a full disk. Callers branch on `code()` and show `message()` — one
// sentence for the user (Spanish where the launcher speaks to people; the platform's own
// description where a message quotes the operating system). A failure never carries empty text.
// Exceptions stay for programming errors.
#pragma once

#include <expected>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace voran {

enum class FailureCode {
  NotFound,     // the file, folder, window or product does not exist
  TooLarge,     // past a size limit
  NotAllowed,   // refused by a rule (path, link, label, sender)
  Invalid,      // malformed input (arguments, version text, body)
  System,       // the operating system refused; the message is its description
  Unavailable,  // the facility cannot be used now (no display, no window system)
};

class Failure {
 public:
  Failure(FailureCode code, std::string message) : code_(code), message_(std::move(message)) {
    if (message_.empty()) message_ = "Error desconocido";
  }

  FailureCode code() const { return code_; }
  const std::string& message() const { return message_; }

  // The same failure with its sentence led by `prefix` ("No se pudo escribir el archivo: " + …).
  Failure with_prefix(std::string_view prefix) const {
    return Failure(code_, std::string(prefix) + message_);
  }

  friend bool operator==(const Failure&, const Failure&) = default;

 private:
  FailureCode code_;
  std::string message_;
};

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) { return out << failure.message(); }

template <typename T = void>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(FailureCode code, std::string message) {
  return std::unexpected(Failure(code, std::move(message)));
}

inline std::unexpected<Failure> fail(Failure failure) { return std::unexpected(std::move(failure)); }

}  // namespace voran
