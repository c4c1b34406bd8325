#include "engine/json_text.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/host.hpp"

namespace engine {

namespace {

class PlainReader {
 public:
  PlainReader(std::string_view text, size_t maxDepth)
      : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}
  PlainReader(const char* at, const char* end, size_t maxDepth) : p_(at), end_(end), maxDepth_(maxDepth) {}

  bool document(Json& out) {
    skipBlanks();
    if (!value(out, 0)) return false;
    skipBlanks();
    return p_ == end_;
  }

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

  // Members gather on a stack too, so each object is made once at its size.
  bool object(Json& out, size_t depth) {
    if (depth > maxDepth_) return false;
    ++p_;  // {
    skipBlanks();
    out = Json::object();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    const size_t base = members_.size();
    for (;;) {
      skipBlanks();
      std::string key;
      if (p_ == end_ || *p_ != '"' || !string(key)) return false;
      skipBlanks();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skipBlanks();
      Json element;
      if (!value(element, depth)) return false;
      members_.emplace_back(std::move(key), std::move(element));
      skipBlanks();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        auto& map = out.get_ref<Json::object_t&>();
        map.reserve(members_.size() - base);
        // Written files list keys in order, so each goes at the end; a repeated
        // key keeps its last value, as the general parser does.
        for (size_t i = base; i < members_.size(); ++i) {
          auto [it, added] = map.emplace(std::move(members_[i].first), std::move(members_[i].second));
          if (!added) it->second = std::move(members_[i].second);
        }
        members_.resize(base);
        return true;
      }
      if (*p_++ != ',') return false;
    }
  }

  // The elements gather on a stack that the lists being read share, so each
  // list is made once at its size: most are 2 to 4 numbers, which growing
  // one by one allocates three times.
  bool array(Json& out, size_t depth) {
    if (depth > maxDepth_) return false;
    ++p_;  // [
    skipBlanks();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out = Json::array();
      return true;
    }
    const size_t base = elements_.size();
    for (;;) {
      skipBlanks();
      Json element;
      if (!value(element, depth)) return false;  // the reader is dropped, its stack with it
      elements_.push_back(std::move(element));
      skipBlanks();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        const auto first = elements_.begin() + std::ptrdiff_t(base);
        out = Json::array_t(std::make_move_iterator(first), std::make_move_iterator(elements_.end()));
        elements_.erase(first, elements_.end());
        return true;
      }
      if (*p_++ != ',') return false;
    }
  }

 private:
  static bool continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return c >= lo && c <= hi;
  }

 public:
  // Well-formed UTF-8 only, as the general parser demands; no \u escapes.
  bool string(std::string& out) {
    ++p_;  // "
    const char* run = p_;
    for (;;) {
#if defined(__SSE2__)
      // Past plain ASCII 16 bytes at a time: the bytes below stop at a quote,
      // a backslash, a control byte or a byte of a longer UTF-8 character.
      while (end_ - p_ >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                           _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));  // signed: 0x80 up too
        const int mask = _mm_movemask_epi8(stops);
        if (mask) {
          p_ += std::countr_zero(unsigned(mask));
          break;
        }
        p_ += 16;
      }
#endif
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

 private:
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // The JSON grammar; integers without a fraction or exponent stay integers
  // (unsigned when not negative), the rest are doubles.
  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !digit(*p_)) return false;
    // The digits as one integer, exact while there are at most 19 of them.
    uint64_t mantissa = 0;
    size_t digits = 0;
    const auto gather = [&] {
      for (; p_ != end_ && digit(*p_); ++p_, ++digits) mantissa = mantissa * 10 + unsigned(*p_ - '0');
    };
    if (*p_ == '0') ++p_, ++digits;
    else gather();
    bool integer = true;
    size_t fraction = 0;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      const size_t before = digits;
      gather();
      fraction = digits - before;
    }
    int exponent = 0;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      const bool below = p_ != end_ && *p_ == '-';
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      for (; p_ != end_ && digit(*p_); ++p_)
        if (exponent < 100000) exponent = exponent * 10 + (*p_ - '0');
      if (below) exponent = -exponent;
    }
    constexpr uint64_t kLargestNegative = uint64_t(1) << 63;
    if (integer && digits <= 19) {
      // Out of range of its integer type: the general parser makes it a double.
      if (!negative) out = mantissa;
      else if (mantissa <= kLargestNegative) out = mantissa == 0 ? int64_t(0) : -int64_t(mantissa - 1) - 1;
      else return false;
      return true;
    }
    // Exact in a double and scaled by an exact power of ten: one rounding,
    // the correct one, as from_chars gives (where doubles round as stored).
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (FLT_EVAL_METHOD == 0 && !integer && digits <= 19 && mantissa <= uint64_t(1) << 53) {
      const int scale = exponent - int(fraction);
      if (scale >= -22 && scale <= 22) {
        const double m = double(mantissa);
        const double v = scale < 0 ? m / kPowersOfTen[-scale] : m * kPowersOfTen[scale];
        out = negative ? -v : v;
        return true;
      }
    }
    if (integer) {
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

 public:
  const char* at() const { return p_; }
  void moveTo(const char* p) { p_ = p; }

 private:
  const char* p_;
  const char* end_;
  size_t maxDepth_;
  std::vector<Json> elements_;
  std::vector<std::pair<std::string, Json>> members_;
};

// Where each list and object of a text ends, by the order in which they open:
// one quick pass over the text, minding strings, so that the planner below can
// step over a container without reading it.
struct Containers {
  std::vector<uint32_t> close;  // offset of the closing bracket
  std::vector<uint32_t> next;   // the first container after this one's subtree

  bool scan(std::string_view text, size_t maxDepth) {
    begin_ = text.data();
    end_ = begin_ + text.size();
    maxDepth_ = maxDepth;
    count_ = depth_ = 0;
    // Room for a container every 16 bytes (the city has one every 28), which
    // spares the copies of growing by doubling; most hosts back only the pages written.
    close.reserve(text.size() / 16 + 64);
    next.reserve(text.size() / 16 + 64);
    bool inString = false;
    const char* p = begin_;
#if defined(__SSE2__)
    p = blocks(p, inString);
#endif
    if (p) p = bytes(p, end_, inString);
    close.resize(count_);
    next.resize(count_);
    return p && !inString && depth_ == 0;
  }

 private:
  // The walk's state in locals, which stores through the arrays cannot touch.
  struct Walk {
    uint32_t* close;
    uint32_t* next;
    uint32_t* open;  // from index 1: each open container's ordinal * 2, + 1 if an object
    size_t depth;
    size_t count;
  };

  // Room for 64 more brackets, so that a block writes without checks.
  Walk walk() {
    if (close.size() < count_ + 64) {
      close.resize(std::max(2 * close.size(), count_ + 64));
      next.resize(close.size());
    }
    if (open_.size() < depth_ + 65) open_.resize(depth_ + 65);
    return {close.data(), next.data(), open_.data(), depth_, count_};
  }
  void keep(const Walk& w) {
    depth_ = w.depth;
    count_ = w.count;
  }

  // Ordinals fit 31 bits: each container takes two bytes of a text under 4 GiB.
  bool bracket(Walk& w, const char* at) const {
    const uint32_t curly = (*at & 0x20) != 0;  // '{' or '}', not '[' or ']'
    if (*at == '[' || *at == '{') {
      if (w.depth >= maxDepth_) return false;
      w.open[++w.depth] = uint32_t(w.count++) * 2 + curly;
      return true;
    }
    if (w.depth == 0 || (w.open[w.depth] & 1) != curly) return false;
    const uint32_t ord = w.open[w.depth--] >> 1;
    w.close[ord] = uint32_t(at - begin_);
    w.next[ord] = uint32_t(w.count);
    return true;
  }

  // Byte by byte from `p` until at least `stop`, or past it by an escaped
  // byte; where it stopped, or null on a fault.
  const char* bytes(const char* p, const char* stop, bool& inString) {
    for (; p < stop; ++p) {
      const char c = *p;
      if (inString) {
        if (c == '"') inString = false;
        else if (c == '\\' && ++p == end_) return nullptr;
      } else if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{' || c == ']' || c == '}') {
        Walk w = walk();
        const bool ok = bracket(w, p);
        keep(w);
        if (!ok) return nullptr;
      }
    }
    return p;
  }

#if defined(__SSE2__)
  // Bit i of each mask: byte i of the 64 at `p` is a quote, a backslash, a bracket.
  struct Masks {
    uint64_t quote = 0, backslash = 0, bracket = 0;
  };
  static Masks classify(const char* p) {
    Masks m;
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i curlyOpen = _mm_set1_epi8('{'), curlyClose = _mm_set1_epi8('}');
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i folded = _mm_or_si128(v, lower);  // '[' and ']' become '{' and '}'
      const auto bits = [&](__m128i eq) { return uint64_t(uint32_t(_mm_movemask_epi8(eq))) << (16 * k); };
      m.quote |= bits(_mm_cmpeq_epi8(v, quote));
      m.backslash |= bits(_mm_cmpeq_epi8(v, backslash));
      m.bracket |= bits(_mm_or_si128(_mm_cmpeq_epi8(folded, curlyOpen), _mm_cmpeq_epi8(folded, curlyClose)));
    }
    return m;
  }

  // Bit i: the number of quotes at bits 0..i is odd.
  static uint64_t prefixXor(uint64_t x) {
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
  }

  // 64 bytes at a time. Without a backslash among them, a string is exactly
  // what lies between a quote and the next, so the quotes' running parity
  // tells the brackets outside strings; a block with a backslash (rare in
  // written files) goes byte by byte.
  const char* blocks(const char* p, bool& inString) {
    while (end_ - p >= 64) {
      const Masks m = classify(p);
      if (m.backslash) {
        p = bytes(p, p + 64, inString);
        if (!p) return nullptr;
        continue;
      }
      const uint64_t inside = prefixXor(m.quote) ^ (inString ? ~uint64_t(0) : 0);
      inString = inside >> 63;
      Walk w = walk();
      for (uint64_t b = m.bracket & ~inside; b; b &= b - 1)
        if (!bracket(w, p + std::countr_zero(b))) return nullptr;
      keep(w);
      p += 64;
    }
    return p;
  }
#endif

  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  size_t maxDepth_ = 0;
  size_t count_ = 0;            // containers opened so far
  size_t depth_ = 0;            // containers open now
  std::vector<uint32_t> open_;  // the walk's stack
};

// Cuts a document into pieces of about `pieceBytes` that threads may read
// side by side: a large list's elements in runs, a large object's large
// members each on their own. The lists and objects above the pieces, and the
// small members of large objects, are made here, so every piece writes only
// into values of its own. Anything out of the ordinary gives up (false).
class Planner {
 public:
  struct Piece {
    const char* begin;
    const char* end;  // where the reader must stop
    size_t depth;     // as PlainReader::value takes it
    Json* first;      // `count` values side by side (a list's elements)
    size_t count;
  };

  Planner(std::string_view text, const Containers& c, size_t maxDepth, size_t pieceBytes)
      : base_(text.data()), end_(text.data() + text.size()), c_(c), maxDepth_(maxDepth), piece_(pieceBytes),
        r_(base_, end_, maxDepth) {}

  bool document(Json& out) {
    r_.skipBlanks();
    if (r_.at() == end_ || (*r_.at() != '[' && *r_.at() != '{')) return false;
    uint32_t ord = 0;
    if (!container(out, ord, 1)) return false;
    r_.skipBlanks();
    return r_.at() == end_;
  }
  std::vector<Piece>& pieces() { return pieces_; }

 private:
  // The container at the reader, the `ord`th to open, at nesting `depth`.
  bool container(Json& out, uint32_t& ord, size_t depth) {
    if (depth > maxDepth_ || ord >= c_.close.size()) return false;
    const char* begin = r_.at();
    const char* end = base_ + c_.close[ord] + 1;
    const uint32_t after = c_.next[ord];
    if (size_t(end - begin) < piece_) {
      pieces_.push_back({begin, end, depth - 1, &out, 1});
    } else if (*begin == '[') {
      if (!list(out, ord + 1, depth, end - 1)) return false;
    } else if (!object(out, ord + 1, depth, end - 1)) {
      return false;
    }
    r_.moveTo(end);
    ord = after;
    return true;
  }

  // A value of a list or an object, passed over while its container is planned.
  struct Element {
    const char* begin;
    const char* end;
    uint32_t ord;  // when a container
    bool container;
  };
  // Steps over the value at the reader: a container to its end as scanned
  // (`ord` moves past its subtree), a scalar to its last byte.
  bool stepOver(Element& e, uint32_t& ord) {
    if (r_.at() == end_) return false;
    e = {r_.at(), nullptr, ord, *r_.at() == '[' || *r_.at() == '{'};
    if (e.container) {
      if (ord >= c_.close.size()) return false;
      r_.moveTo(base_ + c_.close[ord] + 1);
      ord = c_.next[ord];
    } else if (!skipScalar()) {
      return false;
    }
    e.end = r_.at();
    return true;
  }

  // Steps over the scalar at the reader; the piece that holds it reads it.
  bool skipScalar() {
    const char* p = r_.at();
    if (p != end_ && *p == '"') {
      for (++p;; ++p) {
        if (p == end_) return false;
        if (*p == '"') break;
        if (*p == '\\' && ++p == end_) return false;
      }
      r_.moveTo(p + 1);
      return true;
    }
    while (p != end_ && *p != ',' && *p != ']' && *p != '}' && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') ++p;
    if (p == r_.at()) return false;
    r_.moveTo(p);
    return true;
  }

  // `close`: its closing bracket, which the walk over its members must meet.
  bool list(Json& out, uint32_t ord, size_t depth, const char* close) {
    std::vector<Element> elements;
    r_.moveTo(r_.at() + 1);  // [
    r_.skipBlanks();
    if (r_.at() != end_ && *r_.at() == ']') {
      out = Json::array();
      return r_.at() == close;
    }
    for (;;) {
      r_.skipBlanks();
      Element e;
      if (!stepOver(e, ord)) return false;
      elements.push_back(e);
      r_.skipBlanks();
      if (r_.at() == end_) return false;
      if (*r_.at() == ']') break;
      if (*r_.at() != ',') return false;
      r_.moveTo(r_.at() + 1);
    }
    if (r_.at() != close) return false;
    out = Json::array();
    auto& values = out.get_ref<Json::array_t&>();
    values.resize(elements.size());
    // Runs of small elements make a piece; a large one is cut further.
    size_t run = 0;
    auto endRun = [&](size_t upTo) {
      if (upTo > run) pieces_.push_back({elements[run].begin, elements[upTo - 1].end, depth, &values[run], upTo - run});
      run = upTo;
    };
    for (size_t i = 0; i < elements.size(); ++i) {
      const Element& e = elements[i];
      if (e.container && size_t(e.end - e.begin) >= piece_) {
        endRun(i);
        r_.moveTo(e.begin);
        uint32_t o = e.ord;
        if (!container(values[i], o, depth + 1)) return false;
        run = i + 1;
      } else if (size_t(e.end - elements[run].begin) >= piece_) {
        endRun(i + 1);
      }
    }
    endRun(elements.size());
    return true;
  }

  // Its keys are all put in before any value is planned: a piece keeps the
  // place of the value it fills, and a member put in later would move it.
  bool object(Json& out, uint32_t ord, size_t depth, const char* close) {
    struct Member {
      std::string key;
      Element value;
    };
    std::vector<Member> members;
    r_.moveTo(r_.at() + 1);  // {
    r_.skipBlanks();
    if (r_.at() != end_ && *r_.at() == '}') {
      out = Json::object();
      return r_.at() == close;
    }
    for (;;) {
      r_.skipBlanks();
      Member m{};
      if (r_.at() == end_ || *r_.at() != '"' || !r_.string(m.key)) return false;
      r_.skipBlanks();
      if (r_.at() == end_ || *r_.at() != ':') return false;
      r_.moveTo(r_.at() + 1);
      r_.skipBlanks();
      if (!stepOver(m.value, ord)) return false;
      members.push_back(std::move(m));
      r_.skipBlanks();
      if (r_.at() == end_) return false;
      if (*r_.at() == '}') break;
      if (*r_.at() != ',') return false;
      r_.moveTo(r_.at() + 1);
    }
    if (r_.at() != close) return false;
    out = Json::object();
    auto& map = out.get_ref<Json::object_t&>();
    map.reserve(members.size());
    // A repeated key: the last value wins, which pieces cannot agree on.
    for (const Member& m : members)
      if (!map.emplace(m.key, Json()).second) return false;
    for (const Member& m : members) {
      Json& value = map.find(m.key)->second;
      const Element& e = m.value;
      r_.moveTo(e.begin);
      if (e.container) {
        uint32_t o = e.ord;
        if (!container(value, o, depth + 1)) return false;
      } else if (!r_.value(value, depth) || r_.at() != e.end) {
        return false;
      }
    }
    r_.moveTo(close);
    return true;
  }

  const char* base_;
  const char* end_;
  const Containers& c_;
  size_t maxDepth_;
  size_t piece_;
  PlainReader r_;
  std::vector<Piece> pieces_;
};

bool readPiece(const Planner::Piece& piece, const char* textEnd, size_t maxDepth) {
  PlainReader r(piece.begin, textEnd, maxDepth);
  for (size_t i = 0; i < piece.count; ++i) {
    if (i > 0) {
      r.skipBlanks();
      if (r.at() == textEnd || *r.at() != ',') return false;
      r.moveTo(r.at() + 1);
      r.skipBlanks();
    }
    if (!r.value(piece.first[i], piece.depth)) return false;
  }
  return r.at() == piece.end;
}

}  // namespace

bool readPlainJson(std::string_view text, Json& out, size_t maxDepth) {
  PlainReader reader(text, maxDepth);
  if (reader.document(out)) return true;
  out = Json();
  return false;
}

bool scanContainers(std::string_view text, size_t maxDepth, std::vector<uint32_t>& close,
                    std::vector<uint32_t>& next) {
  Containers c;
  const bool ok = text.size() < std::numeric_limits<uint32_t>::max() && c.scan(text, maxDepth);
  close = std::move(c.close);
  next = std::move(c.next);
  return ok;
}

bool readPlainJsonShared(std::string_view text, Json& out, size_t maxDepth, unsigned threads, size_t pieceBytes) {
  if (threads <= 1 || text.size() >= std::numeric_limits<uint32_t>::max() || pieceBytes == 0)
    return readPlainJson(text, out, maxDepth);
  Containers containers;
  bool ok = containers.scan(text, maxDepth);
  Planner planner(text, containers, maxDepth, pieceBytes);
  ok = ok && planner.document(out);
  if (ok) {
    std::vector<Planner::Piece>& pieces = planner.pieces();
    const char* const end = text.data() + text.size();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
      try {
        for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < pieces.size();)
          if (!readPiece(pieces[i], end, maxDepth)) failed.store(true);
      } catch (...) {
        failed.store(true);  // out of memory: the general parser meets it again, on the caller's thread
      }
    };
    sideBySide(std::min<size_t>(threads, std::max<size_t>(pieces.size(), 1)), work);
    ok = !failed.load();
  }
  if (ok) return true;
  out = Json();
  return false;
}

}  // namespace engine
