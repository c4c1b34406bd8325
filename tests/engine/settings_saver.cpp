// settings_saver FILE: saves FILE over and over, a larger round number each time
// (continuing from what the file holds), and prints each round once it is saved.
// The kill test stops it with SIGKILL at random moments.
#include <cstdio>
#include <string>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings_saver FILE\n");
    return 2;
  }
  engine::setLogLevel(engine::LogLevel::error);
  engine::SettingsStore s;
  if (!s.open(argv[1]) || s.recoveredFromDamage()) return 3;
  const std::string payload(20000, 'x');  // long enough that a kill lands inside a write
  for (int round = s.getInt("round", 0) + 1;; ++round) {
    s.setInt("round", round);
    s.setString("payload", payload + std::to_string(round));
    if (!s.save()) return 4;
    std::printf("%d\n", round);
    std::fflush(stdout);
  }
}
