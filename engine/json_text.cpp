#include "engine/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace engine {

namespace {

using Json = nlohmann::json;

class PlainReader {
 public:
  PlainReader(std::string_view text, size_t maxDepth)
      : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

  bool document(Json& out) {
    skipBlanks();
    if (!value(out, 0)) return false;
    skipBlanks();
    return p_ == end_;
  }

 private:
  void skipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(std::string_view word) {
    if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool value(Json& out, size_t depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return literal("true");
      case 'f':
        out = false;
        return literal("false");
      case 'n':
        out = nullptr;
        return literal("null");
      default:
        return number(out);
    }
  }

  bool object(Json& out, size_t depth) {
    if (depth > maxDepth_) return false;
    ++p_;  // {
    out = Json::object();
    auto& map = out.get_ref<Json::object_t&>();
    skipBlanks();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      skipBlanks();
      if (p_ == end_ || *p_ != '"' || !string(key)) return false;
      skipBlanks();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skipBlanks();
      // Written files list keys in order, so the hint is right nearly always;
      // a repeated key keeps its last value, as the general parser does.
      const size_t before = map.size();
      auto it = map.emplace_hint(map.end(), std::move(key), Json());
      if (map.size() == before) it->second = Json();
      if (!value(it->second, depth)) return false;
      skipBlanks();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return false;
      key.clear();
    }
  }

  bool array(Json& out, size_t depth) {
    if (depth > maxDepth_) return false;
    ++p_;  // [
    out = Json::array();
    auto& list = out.get_ref<Json::array_t&>();
    skipBlanks();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      skipBlanks();
      list.emplace_back();
      if (!value(list.back(), depth)) return false;
      skipBlanks();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return false;
    }
  }

  static bool continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return c >= lo && c <= hi;
  }

  // Well-formed UTF-8 only, as the general parser demands; no \u escapes.
  bool string(std::string& out) {
    ++p_;  // "
    const char* run = p_;
    for (;;) {
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        out.append(run, p_);
        if (++p_ == end_) return false;
        switch (*p_) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          default: return false;
        }
        run = ++p_;
        continue;
      }
      if (c < 0x80) {
        ++p_;
        continue;
      }
      int more;
      unsigned char lo = 0x80, hi = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) more = 1;
      else if (c == 0xE0) more = 2, lo = 0xA0;
      else if (c == 0xED) more = 2, hi = 0x9F;
      else if (c >= 0xE1 && c <= 0xEF) more = 2;
      else if (c == 0xF0) more = 3, lo = 0x90;
      else if (c >= 0xF1 && c <= 0xF3) more = 3;
      else if (c == 0xF4) more = 3, hi = 0x8F;
      else return false;
      if (end_ - p_ <= more) return false;
      if (!continuation(static_cast<unsigned char>(p_[1]), lo, hi)) return false;
      for (int k = 2; k <= more; ++k)
        if (!continuation(static_cast<unsigned char>(p_[k]))) return false;
      p_ += more + 1;
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // The JSON grammar; integers without a fraction or exponent stay integers
  // (unsigned when not negative), the rest are doubles.
  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !digit(*p_)) return false;
    if (*p_ == '0') ++p_;
    else
      while (p_ != end_ && digit(*p_)) ++p_;
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (integer) {
      // Out of range of its integer type: the general parser makes it a double.
      if (negative) {
        int64_t v = 0;
        const auto r = std::from_chars(start, p_, v);
        if (r.ec != std::errc() || r.ptr != p_) return false;
        out = v;
      } else {
        uint64_t v = 0;
        const auto r = std::from_chars(start, p_, v);
        if (r.ec != std::errc() || r.ptr != p_) return false;
        out = v;
      }
      return true;
    }
    double v = 0.0;
    const auto r = std::from_chars(start, p_, v);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
    out = v;
    return true;
  }

  const char* p_;
  const char* end_;
  size_t maxDepth_;
};

}  // namespace

bool readPlainJson(std::string_view text, Json& out, size_t maxDepth) {
  PlainReader reader(text, maxDepth);
  if (reader.document(out)) return true;
  out = Json();
  return false;
}

}  // namespace engine
