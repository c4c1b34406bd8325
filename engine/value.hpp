#pragma once
#include <string>
#include <variant>

namespace engine {

// The single optional argument of an operation called by name.
using Value = std::variant<std::monostate, bool, int, float, std::string>;

inline bool hasValue(const Value& v) { return !std::holds_alternative<std::monostate>(v); }
std::string describeValue(const Value& v);

}  // namespace engine
