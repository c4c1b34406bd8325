#pragma once
// A quick reader for the JSON the tools write. It builds the same document the
// general parser would, but gives up (returns false) on anything it does not
// take in its stride — an error, a \u escape, a number out of range, nesting
// deeper than `maxDepth` — and leaves that text to the general parser, which
// then also words the complaint. The city's scene reads several times faster.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/json.hpp"

namespace engine {

bool readPlainJson(std::string_view text, Json& out, size_t maxDepth);

// The same document, read by `threads` threads (the caller's included) in
// pieces of about `pieceBytes` of text: large lists are cut between their
// elements. It gives up where the one-thread reader does, and also on a key
// repeated in an object it cuts.
bool readPlainJsonShared(std::string_view text, Json& out, size_t maxDepth, unsigned threads,
                         size_t pieceBytes = size_t(1) << 17);

// The shared reader's first pass: for each list and object, by the order in
// which they open, the offset of its closing bracket and the ordinal of the
// first container after its subtree. False on brackets that do not pair, an
// unterminated string, or nesting deeper than `maxDepth`.
bool scanContainers(std::string_view text, size_t maxDepth, std::vector<uint32_t>& close,
                    std::vector<uint32_t>& next);

}  // namespace engine
