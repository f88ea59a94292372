#include "frame_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Every x86-64 processor has SSE2: RapidJSON then skips plain runs of a string 16 bytes at a time.
#if defined(__x86_64__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

namespace voran::relay {
namespace {

// The frame's bytes as a RapidJSON input stream. Like the full parse (nlohmann), a NUL byte ends
// the text.
class ViewStream {
 public:
  using Ch = char;
  explicit ViewStream(std::string_view text) : head_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}
  Ch Peek() const { return at_ == end_ ? '\0' : *at_; }
  Ch Take() { return at_ == end_ ? '\0' : *at_++; }
  std::size_t Tell() const { return static_cast<std::size_t>(at_ - head_); }
  // Only in-place parsing writes to the input; we never ask for it.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  const char* head_;
  const char* at_;
  const char* end_;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An escaped lone surrogate (\udc00) decodes to the bytes of a UTF-16 surrogate, which the full
// parse refuses; the scan leaves such a frame to it.
bool has_surrogate(const char* text, std::size_t size) {
  const char* end = text + size;
  for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, 0xED, static_cast<std::size_t>(end - at))));) {
    if (++at < end && static_cast<unsigned char>(*at) >= 0xA0) return true;
  }
  return false;
}

bool all_ascii(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    bits |= word;
  }
  for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
  return (bits & 0x8080808080808080ull) == 0;
}

// SAX events from RapidJSON: notes the top-level "t" and "to" strings and where the top-level
// "d" value lies. Returning false stops the scan; the frame then takes the full path.
//
// Positions come from the stream's Tell(), in offsets of `text`. The end of a container is
// reported before its closing bracket is taken, so Tell() is that bracket. Names, strings and
// numbers are reported after they are read — except from an in-place stream, which RapidJSON
// reads through a local copy of the stream and catches up only after the report: Tell() then is
// still where the name or value began. With such a stream a scalar `d` ends where the next member
// or the closing brace begins, less the comma and blanks between.
template <class Stream, bool kTellAtStart>
class Scanner {
 public:
  Scanner(std::string_view text, Stream& stream, FrameScan& out) : text_(text), stream_(stream), out_(out) {}

  bool Null() { return scalar(); }
  bool Bool(bool) { return scalar(); }
  bool Int(int) { return scalar(); }
  bool Uint(unsigned) { return scalar(); }
  bool Int64(std::int64_t) { return scalar(); }
  bool Uint64(std::uint64_t) { return scalar(); }
  bool Double(double) { return scalar(); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return scalar(); }
  bool String(const char* value, rapidjson::SizeType size, bool) {
    if (has_surrogate(value, size)) return false;
    if (depth_ == 1 && member_ == Member::type) out_.type.emplace(value, size);
    if (depth_ == 1 && member_ == Member::to) out_.to.emplace(value, size);
    return scalar();
  }
  bool StartObject() {
    if (depth_ == 0) top_is_object_ = true;
    ++depth_;
    return true;
  }
  bool StartArray() {
    if (depth_ == 0) return false;  // not an object: the full parse answers it
    ++depth_;
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool EndArray(rapidjson::SizeType) { return close(); }
  bool Key(const char* name, rapidjson::SizeType size, bool) {
    if (has_surrogate(name, size)) return false;
    if (depth_ != 1) return true;
    if (pending_end_) end_pending_d(stream_.Tell());
    const std::string_view key(name, size);
    member_ = key == "t" ? Member::type : key == "to" ? Member::to : key == "d" ? Member::d : Member::other;
    if (member_ == Member::type) out_.type.reset();
    if (member_ == Member::to) out_.to.reset();
    if (member_ == Member::d) {
      std::size_t at = stream_.Tell();
      if constexpr (kTellAtStart) {
        // Only the plain spelling: "\u0064" is also "d", but we would not know where it ends.
        if (text_.substr(at, 3) != "\"d\"") return false;
        at += 3;
      }
      // The value starts after the name's closing quote, the colon and any blanks.
      while (at < text_.size() && (is_space(text_[at]) || text_[at] == ':')) ++at;
      d_start_ = at;
    }
    return true;
  }

  bool top_is_object() const { return top_is_object_; }

 private:
  enum class Member { other, type, to, d };

  bool scalar() {
    if (depth_ == 0) return false;  // a bare value is not an object
    if (depth_ != 1 || member_ != Member::d) return true;
    if constexpr (kTellAtStart) pending_end_ = true;
    else out_.d = text_.substr(d_start_, stream_.Tell() - d_start_);
    return true;
  }
  bool close() {
    --depth_;
    if (depth_ == 1 && member_ == Member::d) out_.d = text_.substr(d_start_, stream_.Tell() + 1 - d_start_);
    if (depth_ == 0 && pending_end_) end_pending_d(stream_.Tell());
    return true;
  }
  // `next` is where the next member's name or the closing brace begins.
  void end_pending_d(std::size_t next) {
    pending_end_ = false;
    std::size_t end = next;
    while (end > d_start_ && (is_space(text_[end - 1]) || text_[end - 1] == ',')) --end;
    out_.d = text_.substr(d_start_, end - d_start_);
  }

  std::string_view text_;
  Stream& stream_;  // Tell() only
  FrameScan& out_;
  int depth_ = 0;
  bool top_is_object_ = false;
  Member member_ = Member::other;
  std::size_t d_start_ = 0;
  bool pending_end_ = false;
};

// Iterative: nesting depth costs heap, not the thread's stack. Numbers stay text: the scan only
// checks them, so it never refuses a number the full parse would take as a large double.
constexpr unsigned kCommonFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

template <unsigned kFlags, bool kTellAtStart, class Stream>
FrameScan scan_with(std::string_view text, Stream& stream) {
  // One reader per thread keeps its working stack between frames.
  thread_local rapidjson::Reader reader;
  FrameScan out;
  Scanner<Stream, kTellAtStart> scanner(text, stream, out);
  const bool ok = !reader.Parse<kFlags>(stream, scanner).IsError();
  if (!ok || !scanner.top_is_object()) return FrameScan{};
  out.valid = true;
  return out;
}

}  // namespace

FrameScan scan_frame(std::string_view text) {
  // The full parse skips a leading UTF-8 byte-order mark; so does the scan.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (all_ascii(text)) {
    // Plain ASCII cannot be bad UTF-8 (escapes are checked above), so RapidJSON may skip its
    // byte-by-byte encoding check and parse a copy in place, strings 16 bytes at a time. The
    // copy ends with a NUL, which also ends the text for the parser, as for the full parse.
    thread_local std::string copy;
    copy.assign(text);
    rapidjson::InsituStringStream stream(copy.data());
    return scan_with<kCommonFlags | rapidjson::kParseInsituFlag, true>(text, stream);
  }
  ViewStream stream(text);
  return scan_with<kCommonFlags | rapidjson::kParseValidateEncodingFlag, false>(text, stream);
}

}  // namespace voran::relay
