#include "app/setup.hpp"
#include "engine/engine.hpp"

void registerAllComponents(engine::Registry& r) {
  engine::registerEngineComponents(r);
}
