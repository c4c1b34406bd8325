#include "app/setup.hpp"
#include "engine/engine.hpp"

bool setupPlatform(const AppOptions& o, std::string& error) {
  engine::Engine::get().setHeadless(o.headless);
  return true;
}

void finishPlatform(const AppOptions&) {}
