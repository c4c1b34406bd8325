/*
 * Static functions build each link from their arguments and the build configuration, and
 * StartRateApp, SendEmail and ShowMoreGames pass the result to VantuLinks::open. A platform
 * without a link gives an empty optional, and then nothing is opened. VantuLinks::open checks the
 * URL before either the replaceable opener or the platform sees it.
 */
#include "kit/vantu_rate_app.hpp"

#include <cstdio>
#include <cctype>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "kit/vantu_build_config.hpp"

std::function<bool(const std::string&)> VantuLinks::opener;

// The check comes first, so a replaced opener also gets only accepted URLs. Without an opener the
// platform system is asked, and the answer is false when there is none.
bool VantuLinks::open(const std::string& url) {
  if (!engine::Platform::acceptableUrl(url)) {
    engine::logWarning("link refused (no scheme, or blanks or control characters in it)");
    return false;
  }
  if (opener) return opener(url);
  auto* p = engine::Engine::get().system<engine::Platform>();
  return p && p->openUrl(url);
}

// The log pointer may be null. It is written only where a link is returned, so in the default case
// the caller's string stays as it was.
std::optional<std::string> VantuRateApp::rateLink(VantuPlatformTarget platform, VantuBuildType type,
                                                  std::string* log) {
  auto said = [&](const char* line) {
    if (log) *log = line;
  };
  switch (platform) {
    case VantuPlatformTarget::Android_GooglePlay:
      said("StartRateApp - GooglePlay");
      return VantuLinks::kAndroidDetails + VantuBuildConfig::FULL_BUNDLE_ID;
    case VantuPlatformTarget::Apple_MacOSX:
      said("StartRateApp - MacOSX");
      return VantuLinks::kMacReview + VantuBuildConfig::MAC_PREMIUM_APPID;
    case VantuPlatformTarget::Apple_iOS: {
      // Only iOS tells the editions apart. An edition outside these three gives an empty id, and
      // the link then ends at "id=".
      const std::string id = type == VantuBuildType::Premium ? VantuBuildConfig::IOS_PREMIUM_APPID
                             : type == VantuBuildType::Paid  ? VantuBuildConfig::IOS_PAID_APPID
                             : type == VantuBuildType::Free  ? VantuBuildConfig::IOS_FREE_APPID
                                                             : std::string();
      said("StartRateApp - iOS iTunes Store");
      return VantuLinks::kIosReviews + id;
    }
    default:
      return std::nullopt;
  }
}

void VantuRateApp::StartRateApp() {
  std::string log;
  auto link = rateLink(VantuBuildConfig::BUILD_PLATFORM, VantuBuildConfig::BUILD_TYPE, &log);
  if (!link) return;
  engine::logInfo(log);
  VantuLinks::open(*link);
}

// Works in two passes: a blank first becomes '+', then each '+' becomes "%20". A literal plus is
// in the reserved list and has already turned into "%2b", so the second pass meets only former
// blanks: "a+b c" becomes "a%2bb%20c".
std::string VantuRateApp::MyEscapeURL(const std::string& url) {
  static const char* const kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  std::string out;
  // Unsigned, so a byte above 127 stays positive and prints as exactly two hex digits, which is
  // all the four-character buffer below has room for beside '%' and the terminator.
  for (unsigned char c : url) {
    if (c == ' ') {
      out += '+';
    } else if (c < 32 || c > 126 || std::strchr(kReserved, c)) {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02x", c);
      out += b;
    } else {
      out += char(c);
    }
  }
  std::string spaced;
  for (char c : out) spaced += c == '+' ? std::string("%20") : std::string(1, c);
  return spaced;
}

std::string VantuRateApp::feedbackLink(const std::string& productName, VantuPlatformTarget platform) {
  std::string platformName = platformTargetName(platform);
  for (char& c : platformName)
    if (c == '_') c = ' ';
  const std::string subject = "[REVIEW] " + productName + " - " + platformName + " - " +
                              VantuBuildConfig::BUILD_VERSION + "(" + VantuBuildConfig::BUILD_CODE_VERSION + ")";
  // Only the subject is escaped; the '@', '?' and '=' of the link itself must stay as they are.
  return std::string("mailto:") + VantuLinks::kFeedbackAddress + "?subject=" + MyEscapeURL(subject);
}

void VantuRateApp::SendEmail() { VantuLinks::open(feedbackLink("Stopline", VantuBuildConfig::BUILD_PLATFORM)); }

std::optional<std::string> VantuMoreGames::moreGamesLink(VantuPlatformTarget platform, const std::string& company) {
  std::string upper = company;
  // The marker word is in capitals, so upper-casing the name makes the search ignore case. The
  // cast keeps toupper defined for bytes above 127.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const bool primary = upper.find(VantuLinks::kMarkerWord) != std::string::npos;
  switch (platform) {
    case VantuPlatformTarget::Apple_iOS:
    case VantuPlatformTarget::Apple_MacOSX:
      return std::string(primary ? VantuLinks::kApplePrimary : VantuLinks::kAppleSecondary);
    case VantuPlatformTarget::Android_GooglePlay:
      return std::string(primary ? VantuLinks::kGooglePrimary : VantuLinks::kGoogleSecondary);
    default:
      return std::nullopt;
  }
}

void VantuMoreGames::ShowMoreGames() {
  if (auto link = moreGamesLink(VantuBuildConfig::BUILD_PLATFORM, VantuBuildConfig::COMPANY_NAME))
    VantuLinks::open(*link);
}
