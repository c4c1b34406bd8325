#pragma once
// A quick reader for the JSON the tools write. It builds the same document the
// general parser would, but gives up (returns false) on anything it does not
// take in its stride — an error, a \u escape, a number out of range, nesting
// deeper than `maxDepth` — and leaves that text to the general parser, which
// then also words the complaint. The city's scene reads several times faster.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

bool readPlainJson(std::string_view text, nlohmann::json& out, size_t maxDepth);

}  // namespace engine
