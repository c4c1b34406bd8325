#pragma once
// Links out of the game: the store's review page, a feedback mail and the
// maker's developer page, chosen from the build configuration and handed to
// the system only through the platform's URL call (never a shell).
#include <functional>
#include <optional>
#include <string>

#include "engine/component.hpp"

enum class VantuPlatformTarget : int;
enum class VantuBuildType : int;

// The maker's link values, kept together.
struct VantuLinks {
  static constexpr const char* kAndroidDetails = "market://details?id=";
  static constexpr const char* kMacReview =
      "macappstore://itunes.apple.com/app/id";
  static constexpr const char* kIosReviews =
      "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=";
  static constexpr const char* kFeedbackAddress = "feedback@stoplinegames.com";
  static constexpr const char* kMarkerWord = "STOPLINE";
  static constexpr const char* kApplePrimary = "itms-apps://itunes.apple.com/developer/stopline-games/id1493502110";
  static constexpr const char* kGooglePrimary = "market://search?q=pub:Stopline%20Games";
  static constexpr const char* kAppleSecondary = "itms-apps://itunes.apple.com/developer/stopline-studio/id1493502111";
  static constexpr const char* kGoogleSecondary = "market://search?q=pub:Stopline%20Studio";

  // Opens through the platform; a link with control characters or without a
  // scheme is refused and logged. Tests replace `opener`.
  static bool open(const std::string& url);
  static std::function<bool(const std::string&)> opener;
};

class VantuRateApp : public engine::Component {
 public:
  static void StartRateApp();
  static void SendEmail();
  static std::string MyEscapeURL(const std::string& url);

  // The review link for a platform and edition, with its log line; none where there is none.
  static std::optional<std::string> rateLink(VantuPlatformTarget platform, VantuBuildType type, std::string* log);
  static std::string feedbackLink(const std::string& productName, VantuPlatformTarget platform);
  // For buttons, which call by name.
  void rate() { StartRateApp(); }
  void feedback() { SendEmail(); }
};

class VantuMoreGames : public engine::Component {
 public:
  static void ShowMoreGames();
  static std::optional<std::string> moreGamesLink(VantuPlatformTarget platform, const std::string& companyName);
  void more() { ShowMoreGames(); }
};
