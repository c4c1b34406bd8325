#pragma once
// Shared by the game-scene tests: every game component registered as the game
// does it, and the content checks' errors as one text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup.hpp"
#include "content/game_scene_checks.hpp"
#include "content/validator.hpp"
#include "engine/engine.hpp"

inline std::string allErrors(const std::vector<ContentError>& errors) {
  std::string s;
  for (const auto& e : errors) s += e.text() + "\n";
  return s;
}

// A fresh engine with every game component type, as the game registers them.
inline void registerAll() {
  auto& e = engine::Engine::get();
  e.reset();
  registerAllComponents(e.registry());
}

struct GameSceneFixture : ::testing::Test {
  void SetUp() override { registerAll(); }
  void TearDown() override { engine::Engine::get().reset(); }
};
