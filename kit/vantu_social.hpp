#pragma once
// Leaderboards and the player's profile. Talking to a game service is not part
// of this build; the score lists, names, ids and events work on their own.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class RawImage;
class Text;
class Texture;
struct SocialScore;
}  // namespace engine
enum class VantuPlatformTarget : int;

enum class VantuLeaderBoardID : int { DEFAULT_HIGH_SCORE = 0 };

struct VantuLeaderBoardData {
  VantuLeaderBoardID leaderBoardID = VantuLeaderBoardID::DEFAULT_HIGH_SCORE;
  std::string iOSFreeLeaderBoard;
  std::string iOSPaidLeaderBoard;
  std::string macOSLeaderBoard;
  std::string gPlayLeaderBoard;
  int maxLoadedScores = 0;
};

struct VantuLeaderBoardConfig {
  static const std::vector<VantuLeaderBoardData>& LEADERBOARDS();
};

struct VantuSocialScore {
  std::string userID;
  std::string safeUserID;
  std::shared_ptr<engine::Texture> userImage;
  std::string userName;
  VantuLeaderBoardID leaderBoardID = VantuLeaderBoardID::DEFAULT_HIGH_SCORE;
  std::string score_formatted = "0";
  int64_t score_number = 0;
  int rank = 2147483647;
  std::string date;
  bool mySelf = false;
};

// "yyyy-MM-ddTHH:mm:ssZ" of the time as given; the Z is written whatever the zone.
std::string socialDate(const std::tm& t);
// ":" becomes "_".
std::string safeId(const std::string& id);

// A listener list called in subscription order; unsubscribing takes the id back.
template <class... A>
class VantuEvent {
 public:
  int subscribe(std::function<void(A...)> fn) {
    listeners_.push_back({++next_, std::move(fn)});
    return next_;
  }
  void unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  bool empty() const { return listeners_.empty(); }
  void raise(A... a) const {
    auto copy = listeners_;
    for (auto& l : copy) l.second(a...);
  }

 private:
  std::vector<std::pair<int, std::function<void(A...)>>> listeners_;
  int next_ = 0;
};

class VantuSocial : public engine::Component {
 public:
  std::shared_ptr<engine::Texture> userAvatar;
  std::string userName;
  std::string safeUserID;
  std::shared_ptr<engine::Texture> googleDefaultAvatar;
  VantuEvent<std::shared_ptr<engine::Texture>, std::string> onUpdatedSocialInformation;
  VantuEvent<> onUpdatedLeaderboardInformation;
  std::map<VantuLeaderBoardID, std::vector<VantuSocialScore>> allScores;
  std::vector<std::string> allUsers;
  // The build's platform; the services branch on it.
  VantuPlatformTarget platform;

  VantuSocial();
  // Run by the hub when it is created.
  void Initialise();

  void Login() {}
  void Logout() {}
  void UpdateUserStats() {}
  void ReportScore(int64_t, VantuLeaderBoardID = VantuLeaderBoardID::DEFAULT_HIGH_SCORE) {}
  void LoadScoreTable() {}
  void ShowLeaderboard(VantuLeaderBoardID leaderBoardID = VantuLeaderBoardID::DEFAULT_HIGH_SCORE,
                       bool showAllLeaderboards = true);

  std::string GetUserName();
  std::string TryGetUserName();
  std::string GetUserID();
  std::string TryGetUserID();
  std::shared_ptr<engine::Texture> GetUserAvatar();
  std::shared_ptr<engine::Texture> TryGetUserAvatar();
  VantuSocialScore GetEmptyUser();
  VantuSocialScore GetUserHighScore(VantuLeaderBoardID leaderBoardID = VantuLeaderBoardID::DEFAULT_HIGH_SCORE);
  std::vector<VantuSocialScore> GetScores(VantuLeaderBoardID leaderBoardID);
  void AddScoreToLeaderboard(VantuLeaderBoardID leaderBoardID, const engine::SocialScore& score);
  void LoadUsers();
  void NotifyUsernameAndAvatar(std::shared_ptr<engine::Texture> _userAvatar, const std::string& _userName);
  static std::string RemoveSpecialCharacters(const std::string& str);
  static std::string GetPlatformLeaderBoardID(VantuLeaderBoardID leaderBoardID);
  static std::string GetPlatformLeaderBoardID(VantuLeaderBoardID leaderBoardID, VantuPlatformTarget platform,
                                              int buildType);

 private:
  bool platformBuild() const;
};

// Opens the leaderboard; shows the player's best score, name and avatar.
class VantuSocialButton : public engine::Component {
 public:
  engine::Ref<engine::Text> userName;
  engine::Ref<engine::Text> userScore;
  engine::Ref<engine::RawImage> userAvatar;

  void onCreate() override;
  void onDestroy() override;
  void ShowLeaderboard();
  void OnLeaderboardInformation();
  void OnSocialInformation(const std::shared_ptr<engine::Texture>& avatar, const std::string& name);
  // What the leaderboard handler logs.
  std::string scoresText() const;

  int leaderboardSubscription = 0, socialSubscription = 0;
};
