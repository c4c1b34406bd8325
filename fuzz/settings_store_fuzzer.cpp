// The settings file from arbitrary bytes: opening never crashes, and whatever a
// first open keeps survives a save and a second open unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"

namespace fs = std::filesystem;

namespace {
fs::path folder() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("stopline-settings-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogLevel(engine::LogLevel::error);
  folder();  // made before the clean-up is registered, so it outlives it
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(folder(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dir = folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const std::string path = (dir / "settings.json").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::SettingsStore first;
  if (!first.open(path)) {
    // Refused: the file is left exactly as it was.
    std::ifstream in(path, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (now != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
  }
  if (!first.save()) std::abort();
  engine::SettingsStore second;
  if (!second.open(path) || second.recoveredFromDamage()) std::abort();
  if (second.entries() != first.entries()) std::abort();
  return 0;
}
