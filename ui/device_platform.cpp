/*
 * Answers from the running platform layer when the engine has one, and otherwise from the target
 * macros the build was compiled with.
 */
#include "ui/device_platform.hpp"

#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

bool DevicePlatform::IsMobile() {
  if (auto* p = engine::Engine::get().system<engine::Platform>()) return p->isMobile();
  // No platform layer (tools, tests): what this build targets.
#if defined(__ANDROID__) || defined(__TIZEN__) || defined(__QNX__)
  return true;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  // macOS defines TARGET_OS_IPHONE as 0, so its value decides, not its presence.
  return true;
#elif defined(_WIN32) && defined(WINAPI_FAMILY) && defined(WINAPI_FAMILY_PHONE_APP) && \
    WINAPI_FAMILY == WINAPI_FAMILY_PHONE_APP
  return true;
#else
  return false;
#endif
}
