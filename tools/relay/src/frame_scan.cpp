#include "frame_scan.h"

#include <cstddef>
#include <iterator>

#include <nlohmann/json.hpp>

namespace voran::relay {
namespace {

using nlohmann::json;

// Hands the frame's bytes to the parser one at a time and remembers how far it has read, so the
// SAX events below can tell where a value ends.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** read_up_to) : at_(at), read_up_to_(read_up_to) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    *read_up_to_ = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const TrackingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** read_up_to_;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Scanner {
 public:
  Scanner(std::string_view text, FrameScan& out) : text_(text), read_up_to_(text.data()), out_(out) {}

  const char** read_up_to() { return &read_up_to_; }

  bool null() { return scalar(); }
  bool boolean(bool) { return scalar(); }
  // The number scanner reads one character past the number before it decides it is done.
  bool number_integer(json::number_integer_t) { return scalar(1); }
  bool number_unsigned(json::number_unsigned_t) { return scalar(1); }
  bool number_float(json::number_float_t, const json::string_t&) { return scalar(1); }
  bool binary(json::binary_t&) { return scalar(); }
  bool string(json::string_t& value) {
    if (depth_ == 1 && member_ == Member::type) out_.type = value;
    if (depth_ == 1 && member_ == Member::to) out_.to = value;
    return scalar();
  }
  bool start_object(std::size_t) {
    if (depth_ == 0 && seen_top_) return false;
    if (depth_ == 0) top_is_object_ = true;
    return open();
  }
  bool start_array(std::size_t) {
    if (depth_ == 0) return false;  // not an object: the full parse answers it
    return open();
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& name) {
    if (depth_ != 1) return true;
    member_ = name == "t" ? Member::type : name == "to" ? Member::to : name == "d" ? Member::d : Member::other;
    if (member_ == Member::type) out_.type.reset();
    if (member_ == Member::to) out_.to.reset();
    if (member_ == Member::d) {
      // The value starts after the name's closing quote, the colon and any blanks.
      const char* p = read_up_to_;
      const char* end = text_.data() + text_.size();
      while (p < end && (is_space(*p) || *p == ':')) ++p;
      d_start_ = p;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool top_is_object() const { return top_is_object_; }

 private:
  enum class Member { other, type, to, d };

  bool scalar(std::size_t read_past = 0) {
    if (depth_ == 0) return false;  // a bare value is not an object
    if (depth_ == 1) value_done(read_up_to_ - read_past);
    return true;
  }
  bool open() {
    seen_top_ = true;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    if (depth_ == 1) value_done(read_up_to_);
    return true;
  }
  void value_done(const char* end) {
    if (member_ == Member::d) out_.d = std::string_view(d_start_, static_cast<std::size_t>(end - d_start_));
  }

  std::string_view text_;
  const char* read_up_to_;
  FrameScan& out_;
  int depth_ = 0;
  bool seen_top_ = false;
  bool top_is_object_ = false;
  Member member_ = Member::other;
  const char* d_start_ = nullptr;
};

}  // namespace

FrameScan scan_frame(std::string_view text) {
  FrameScan out;
  Scanner scanner(text, out);
  TrackingIterator first(text.data(), scanner.read_up_to());
  TrackingIterator last(text.data() + text.size(), scanner.read_up_to());
  const bool ok = json::sax_parse(first, last, &scanner);
  if (!ok || !scanner.top_is_object()) return FrameScan{};
  out.valid = true;
  return out;
}

}  // namespace voran::relay
