// Mesh files: the JSON form people write, and the binary form the tools write
// for the city (its arrays are copied, not parsed, so a city loads in moments).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <tuple>

#include "engine/json.hpp"

#include "engine/render/mesh.hpp"
#include "engine/resources.hpp"

namespace engine {

namespace {
// Whole arrays are copied with memcpy below, so padding inside an element would end up in the
// files and shift the fields.
static_assert(sizeof(Vec3) == 12 && sizeof(Vec2) == 8 && sizeof(Rgba8) == 4, "packed vertex arrays");

// Byte strings hold little-endian words; big-endian machines turn each word round.
void fromLittleEndian(std::vector<uint8_t>& bytes, size_t word) {
  // The word is the unit turned, not the element: a Vec3 is three separate 4-byte words. A word of
  // 1, as for colours, changes nothing.
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i + word <= bytes.size(); i += word) std::reverse(bytes.begin() + i, bytes.begin() + i + word);
}

template <class T>
Json littleEndianBytes(const std::vector<T>& v, size_t word) {
  std::vector<uint8_t> bytes(v.size() * sizeof(T));
  // memcpy must not be given a null pointer even for 0 bytes, and data() of an empty vector may
  // return one.
  if (!bytes.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
  fromLittleEndian(bytes, word);  // the same turn both ways
  return Json::binary(std::move(bytes));
}

// Normals of any length come back as unit vectors; unusable ones point up.
void normaliseNormals(std::vector<Vec3>& normals) {
  for (Vec3& n : normals) {
    const float l = glm::length(n);
    // A NaN length fails l > 0 and an infinite one fails isfinite, so both end as kUp along with
    // zero vectors. Mesh::validate looks for such values in positions only.
    n = l > 0.f && std::isfinite(l) ? n / l : kUp;
  }
}

// Shared end of both forms: computed normals where none were given, then the checks.
std::string finish(Mesh& m) {
  // validate() accepts an empty mesh, so a file without positions is refused here.
  if (m.positions.empty()) return "has no positions";
  if (m.normals.empty()) {
    // computeNormals follows the indices unchecked, so the range test cannot wait for validate().
    for (uint32_t i : m.indices)
      if (i >= m.positions.size()) return "index " + std::to_string(i) + " is out of range";
    m.computeNormals();
  }
  if (auto e = m.validate(); !e.empty()) return e;
  // Runs last, so the bounds come from arrays that have passed the checks.
  m.changed();
  return {};
}

std::string readJson(const Json& j, Mesh& m) {
  if (!j.is_object()) return "expected an object";
  // An absent key is no error here and leaves the output empty; missing positions are caught in
  // finish().
  auto numbers = [&](const char* key, size_t group, std::vector<float>& out) -> std::string {
    if (!j.contains(key)) return {};
    const auto& a = j[key];
    if (!a.is_array() || a.size() % group != 0)
      return std::string(key) + " must be a flat array of groups of " + std::to_string(group);
    out.reserve(a.size());
    for (const auto& x : a) {
      if (!x.is_number()) return std::string(key) + " holds a non-number";
      out.push_back(x.get<float>());
    }
    return {};
  };
  std::vector<float> pos, nor, uv, col;
  for (auto [key, group, out] : {std::tuple{"positions", size_t(3), &pos}, {"normals", size_t(3), &nor},
                                 {"uvs", size_t(2), &uv}, {"colors", size_t(4), &col}})
    if (auto e = numbers(key, group, *out); !e.empty()) return e;
  for (size_t i = 0; i < pos.size(); i += 3) m.positions.emplace_back(pos[i], pos[i + 1], pos[i + 2]);
  for (size_t i = 0; i < nor.size(); i += 3) m.normals.emplace_back(nor[i], nor[i + 1], nor[i + 2]);
  for (size_t i = 0; i < uv.size(); i += 2) m.uvs.emplace_back(uv[i], uv[i + 1]);
  for (size_t i = 0; i < col.size(); i += 4) {
    Rgba8 c;
    uint8_t* out[4] = {&c.r, &c.g, &c.b, &c.a};
    for (size_t k = 0; k < 4; ++k) {
      // The negated range refuses NaN too, and keeps the rounded value within uint8_t: 127.5
      // becomes 128.
      if (!(col[i + k] >= 0.f && col[i + k] <= 255.f)) return "colors must lie in 0..255";
      *out[k] = static_cast<uint8_t>(std::lround(col[i + k]));
    }
    m.colors.push_back(c);
  }
  if (!j.contains("indices") || !j["indices"].is_array()) return "has no indices";
  m.indices.reserve(j["indices"].size());
  for (const auto& x : j["indices"]) {
    // The parser stores neither -1 nor 2.0 as unsigned, so both are refused; values beyond 32 bits
    // are refused rather than wrapped.
    if (!x.is_number_unsigned() || x.get<uint64_t>() > std::numeric_limits<uint32_t>::max())
      return "indices must be non-negative integers";
    m.indices.push_back(x.get<uint32_t>());
  }
  return {};
}

// One field of the binary form: absent, present but no byte string, or its bytes.
struct BinaryField {
  bool present = false;
  const uint8_t* data = nullptr;  // null when present but not a byte string
  size_t size = 0;
};

template <class Get>
std::string readBinaryFields(Get get, Mesh& m) {
  // Each field: a byte string of whole elements of `size` bytes made of `word`-byte words.
  auto field = [&](const char* key, auto& out, size_t word, bool required) -> std::string {
    using T = typename std::decay_t<decltype(out)>::value_type;
    const BinaryField f = get(key);
    if (!f.present) return required ? std::string("has no ") + key : std::string();
    if (!f.data) return std::string(key) + " must be a byte string";
    if (f.size % sizeof(T) != 0)
      return std::string(key) + " is not a whole number of " + std::to_string(sizeof(T)) + "-byte elements";
    out.resize(f.size / sizeof(T));
    if (f.size) {
      std::memcpy(out.data(), f.data, f.size);
      if constexpr (std::endian::native == std::endian::big) {
        auto* b = reinterpret_cast<uint8_t*>(out.data());
        for (size_t i = 0; i + word <= f.size; i += word) std::reverse(b + i, b + i + word);
      }
    }
    return {};
  };
  std::string e;
  if (e = field("positions", m.positions, 4, true); !e.empty()) return e;
  if (e = field("normals", m.normals, 4, false); !e.empty()) return e;
  if (e = field("uvs", m.uvs, 4, false); !e.empty()) return e;
  if (e = field("colors", m.colors, 1, false); !e.empty()) return e;
  return field("indices", m.indices, 4, true);
}

std::string readBinary(const Json& j, Mesh& m) {
  if (!j.is_object()) return "expected a map";
  return readBinaryFields(
      [&](const char* key) {
        BinaryField f;
        if (!j.contains(key)) return f;
        f.present = true;
        if (!j[key].is_binary()) return f;
        static const uint8_t none = 0;
        const auto& bytes = j[key].get_binary();
        f.data = bytes.empty() ? &none : bytes.data();
        f.size = bytes.size();
        return f;
      },
      m);
}

// The form the tools write, read in place: one map of text keys to byte strings,
// nothing after it. Anything else is left to the general reader, which also
// words the complaint. The general reader copies the city's arrays byte by byte.
bool readPlainBinary(const std::string& bytes, Mesh& m, std::string& error) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* const end = p + bytes.size();
  // The head of a data item of major type `major`: its length, or false.
  auto head = [&](int major, uint64_t& n) {
    if (p == end || (*p >> 5) != major) return false;
    const int info = *p++ & 31;
    if (info < 24) {
      n = uint64_t(info);
      return true;
    }
    if (info > 27) return false;  // indefinite lengths and reserved values
    const int width = 1 << (info - 24);
    if (end - p < width) return false;
    n = 0;
    for (int k = 0; k < width; ++k) n = n << 8 | *p++;
    return true;
  };
  uint64_t entries = 0;
  if (!head(5, entries)) return false;
  std::vector<std::pair<std::string_view, BinaryField>> fields;
  for (uint64_t i = 0; i < entries; ++i) {
    uint64_t n = 0;
    if (!head(3, n) || uint64_t(end - p) < n) return false;
    const std::string_view key(reinterpret_cast<const char*>(p), size_t(n));
    p += n;
    if (!head(2, n) || uint64_t(end - p) < n) return false;
    fields.emplace_back(key, BinaryField{true, p, size_t(n)});
    p += n;
  }
  if (p != end) return false;
  error = readBinaryFields(
      [&](const char* key) {
        BinaryField f;
        for (const auto& [k, v] : fields)
          if (k == key) f = v;  // the last of a repeated key, as the general reader keeps it
        return f;
      },
      m);
  return true;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::loadFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
    if (error) *error = "mesh file '" + path + "': " + why;
    return nullptr;
  };
  // Read in one piece at its size: the city's meshes are tens of megabytes.
  std::string bytes;
  switch (readWholeFile(path, bytes)) {
    case FileRead::ok: break;
    case FileRead::cannotOpen: return fail("cannot be opened");
    case FileRead::cannotRead: return fail("cannot be read");
  }
  // JSON text opens with a bracket after any blanks; the binary form with a map header.
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  const bool json = first != std::string::npos && (bytes[first] == '{' || bytes[first] == '[');
  auto m = std::make_shared<Mesh>();
  std::string e;
  if (json || !readPlainBinary(bytes, *m, e)) {
    try {
      const Json j = json ? Json::parse(bytes) : Json::from_cbor(bytes);
      e = json ? readJson(j, *m) : readBinary(j, *m);
    } catch (const std::exception& x) {
      e = x.what();
    }
  }
  if (!e.empty()) return fail(e);
  normaliseNormals(m->normals);
  if (e = finish(*m); !e.empty()) return fail(e);
  return m;
}

bool Mesh::saveFile(const std::string& path, std::string* error) const {
  // Checked before anything on disk is touched, so an inconsistent mesh leaves an existing file as
  // it was.
  if (auto e = validate(); !e.empty()) {
    if (error) *error = "mesh '" + name + "' not written: " + e;
    return false;
  }
  Json j = Json::object();
  j["positions"] = littleEndianBytes(positions, 4);
  j["normals"] = littleEndianBytes(normals, 4);
  if (!uvs.empty()) j["uvs"] = littleEndianBytes(uvs, 4);
  if (!colors.empty()) j["colors"] = littleEndianBytes(colors, 1);
  j["indices"] = littleEndianBytes(indices, 4);
  const std::vector<uint8_t> bytes = Json::to_cbor(j);
  namespace fs = std::filesystem;
  std::error_code ec;
  // The result is not looked at: without the directory the stream fails to open, and the flush
  // below reports it.
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Written next to the target, so the rename stays within one directory and an interrupted write
  // does not damage the old file.
  const std::string tmp = path + ".tmp";
  {
    // The inner scope closes the file before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes go out here, so a full disk shows up before the old file is replaced. A
    // failed open or write has left the stream in a failed state, which this test also sees.
    if (!out.flush()) {
      if (error) *error = "cannot write " + tmp;
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    // The message is built first because the remove below overwrites ec.
    if (error) *error = "cannot replace " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
