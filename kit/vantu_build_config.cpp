/*
 * Turns a build target into its name as text.
 */
#include "kit/vantu_build_config.hpp"

// There is no default case, so compilers that check switches can report a newly added target; a
// value outside the list gives an empty string.
const char* platformTargetName(VantuPlatformTarget p) {
  switch (p) {
    case VantuPlatformTarget::Android_GooglePlay: return "Android_GooglePlay";
    case VantuPlatformTarget::Android_Amazon: return "Android_Amazon";
    case VantuPlatformTarget::Android_BlackBerry: return "Android_BlackBerry";
    case VantuPlatformTarget::Apple_iOS: return "Apple_iOS";
    case VantuPlatformTarget::Apple_MacOSX: return "Apple_MacOSX";
    case VantuPlatformTarget::HTML5_WebGL: return "HTML5_WebGL";
    case VantuPlatformTarget::Windows_Store: return "Windows_Store";
  }
  return "";
}
