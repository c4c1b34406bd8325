// Mission files and a bus's catalogue from arbitrary text. A file the reader
// accepts writes back to the same stations and line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "missions/mission_file.hpp"
#include "road/waypoint.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  MissionConfig m;
  std::string why;
  if (parseMissionFile(text, m, why) && m.problem.empty()) {
    Mission again;
    for (int id : m.StationList) again.listOfWaypoints.push_back(Waypoint::nameForId(id));
    again.indexBusLine = m.IndexBusLine;
    MissionConfig back;
    std::string whyBack;
    if (!parseMissionFile(formatMissionFile(again), back, whyBack)) std::abort();
    if (back.StationList != m.StationList || back.IndexBusLine != m.IndexBusLine || !back.problem.empty()) std::abort();
  }

  // The same bytes as a catalogue: files separated by NUL bytes, an empty one missing.
  std::vector<std::string> files(1);
  for (char c : text) {
    if (c == '\0') files.emplace_back();
    else files.back() += c;
  }
  auto source = [&](const std::string& path) -> std::optional<std::string> {
    const size_t n = std::strtoul(path.substr(path.rfind('/') + 1).c_str(), nullptr, 10);
    if (n >= files.size() || files[n].empty()) return std::nullopt;
    return files[n];
  };
  for (LineDifficulty d : {LineDifficulty::easy, LineDifficulty::hard}) {
    std::string error;
    auto catalogue = readMissionCatalogue("SCHOOL_BUS", "School bus", d, source, &error);
    if (catalogue) {
      if (catalogue->size() > static_cast<size_t>(d) * 10 + 10) std::abort();
      for (size_t i = 0; i < catalogue->size(); ++i)
        if ((*catalogue)[i].MissionNumber != static_cast<int>(i) + 1) std::abort();
    } else if (error.empty()) {
      std::abort();  // refused without a word
    }
  }
  return 0;
}
