/*
 * Deactivates its object on creation when STOPLINE_RELEASE_BUILD is defined at compile time.
 */
#include "ui/hide_on_build.hpp"

#include "engine/scene_object.hpp"

bool HideOnBuild::developmentBuild() {
#ifdef STOPLINE_RELEASE_BUILD
  return false;
#else
  return true;
#endif
}

void HideOnBuild::onCreate() {
  if (!developmentBuild()) object().setActive(false);
}
