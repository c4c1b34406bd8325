/*
 * Keeps a score list for each leaderboard and the player's profile, and passes them on through
 * events. Initialise puts one placeholder in the list; AddScoreToLeaderboard appends entries and
 * collects their user ids, and LoadUsers looks those ids up and writes names and pictures back
 * into the entries before it raises the leaderboard event. Several answers depend on whether the
 * platform is Google Play or iOS. The button class reaches all this through the VantuTools hub.
 */
#include "kit/vantu_social.hpp"

#include <chrono>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/social_platform.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "kit/vantu_build_config.hpp"
#include "kit/vantu_tools.hpp"

namespace {
// The largest int, which is also the default rank of VantuSocialScore, marks an entry that has no
// rank yet.
constexpr int kNoRank = 2147483647;

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\v\f");
  // Text of nothing but whitespace must leave here, since substr would throw on a start of npos.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n\v\f") - a + 1);
}

std::tm localNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}
}  // namespace

const std::vector<VantuLeaderBoardData>& VantuLeaderBoardConfig::LEADERBOARDS() {
  // The strings stand in the order free iOS, paid iOS, macOS, Google Play, followed by
  // maxLoadedScores.
  static const std::vector<VantuLeaderBoardData> boards = {
      {VantuLeaderBoardID::DEFAULT_HIGH_SCORE, VantuBuildConfig::FULL_BUNDLE_ID, VantuBuildConfig::FULL_BUNDLE_ID,
       VantuBuildConfig::FULL_BUNDLE_ID, VantuBuildConfig::GPLAY_LEADERBOARD, 5}};
  return boards;
}

std::string socialDate(const std::tm& t) {
  // A four-digit year gives 20 characters and the terminator, which fits in 32.
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &t);
  return b;
}

std::string safeId(const std::string& id) {
  std::string s = id;
  for (char& c : s)
    if (c == ':') c = '_';
  return s;
}

VantuSocial::VantuSocial() : platform(VantuBuildConfig::BUILD_PLATFORM) {}

bool VantuSocial::platformBuild() const {
  return platform == VantuPlatformTarget::Android_GooglePlay || platform == VantuPlatformTarget::Apple_iOS;
}

void VantuSocial::Initialise() {
  // Clearing first means that a second call leaves one placeholder in the list and not two.
  allScores.clear();
  allScores[VantuLeaderBoardID::DEFAULT_HIGH_SCORE].push_back(GetEmptyUser());
  // Any nonzero value under this key skips the login timer. The placeholder is already in place by
  // then, so the list is filled either way.
  if (engine::Engine::get().settings().getInt("VANTUSOCIAL_STOP_ASK_AUTO_LOGIN") != 0) return;
  if (platformBuild()) startTimer("Login", 1.5f);
}

void VantuSocial::ShowLeaderboard(VantuLeaderBoardID, bool) {
  if (platformBuild() && !engine::SocialPlatform::get().authenticated) Login();
}

// The Get methods return the stored field and turn to their TryGet partner only when it is empty.
// Away from Google Play and iOS an unset name reads "Player"; on those two it stays empty.
std::string VantuSocial::GetUserName() { return userName.empty() ? TryGetUserName() : userName; }
std::string VantuSocial::TryGetUserName() { return platformBuild() ? userName : "Player"; }
std::string VantuSocial::GetUserID() { return safeUserID.empty() ? TryGetUserID() : safeUserID; }
std::string VantuSocial::TryGetUserID() {
  // The fallback is stored, so later GetUserID calls return it until AddScoreToLeaderboard puts
  // the local user's id there.
  safeUserID = "Player";
  return "Player";
}
// On Google Play and iOS this is null while no avatar is stored, because TryGetUserAvatar returns
// the same field there. Other platforms get the default avatar.
std::shared_ptr<engine::Texture> VantuSocial::GetUserAvatar() { return userAvatar ? userAvatar : TryGetUserAvatar(); }
std::shared_ptr<engine::Texture> VantuSocial::TryGetUserAvatar() {
  return platformBuild() ? userAvatar : googleDefaultAvatar;
}

// The placeholder counts as the player's own entry through mySelf, while its rank of kNoRank keeps
// OnLeaderboardInformation from showing it on the score label.
VantuSocialScore VantuSocial::GetEmptyUser() {
  VantuSocialScore s;
  s.score_formatted = "Loading...";
  s.score_number = 0;
  s.date = socialDate(localNow());
  s.rank = kNoRank;
  s.userID = GetUserName();
  s.userName = GetUserName();
  s.userImage = GetUserAvatar();
  s.mySelf = true;
  return s;
}

VantuSocialScore VantuSocial::GetUserHighScore(VantuLeaderBoardID id) {
  // Indexing the map creates an empty list for a board not seen before, and an empty list falls
  // through to a fresh placeholder.
  for (const VantuSocialScore& s : allScores[id])
    if (s.mySelf) return s;
  return GetEmptyUser();
}

std::vector<VantuSocialScore> VantuSocial::GetScores(VantuLeaderBoardID id) { return allScores[id]; }

void VantuSocial::AddScoreToLeaderboard(VantuLeaderBoardID id, const engine::SocialScore& score) {
  VantuSocialScore s;
  s.score_formatted = score.formattedValue;
  s.score_number = score.value;
  s.date = socialDate(score.date);
  s.rank = score.rank;
  s.userID = score.userID;
  // Both forms are kept: "a:1" is stored here as "a_1", while LoadUsers matches profiles against
  // the unchanged userID.
  s.safeUserID = safeId(score.userID);
  s.leaderBoardID = id;
  // This name stands until LoadUsers finds the user's profile.
  s.userName = "Player";
  if (score.userID == engine::SocialPlatform::get().localUserId) {
    s.mySelf = true;
    safeUserID = s.safeUserID;
  }
  allScores[id].push_back(s);
  // Each id is listed once, so a user with several scores is looked up only once.
  if (std::find(allUsers.begin(), allUsers.end(), score.userID) == allUsers.end()) allUsers.push_back(score.userID);
}

void VantuSocial::LoadUsers() {
  auto& social = engine::SocialPlatform::get();
  if (!social.authenticated || allUsers.empty()) return;
  // The callback tests this Ref, so profiles that arrive after the component is gone are dropped.
  engine::Ref<VantuSocial> self(this);
  social.loadUsers(allUsers, [self](const std::vector<engine::SocialUserProfile>& profiles) {
    VantuSocial* s = self.get();
    if (!s) return;
    // A user may have several scores, so the profile goes to each matching entry on each board.
    for (const auto& p : profiles)
      for (auto& [id, list] : s->allScores)
        for (VantuSocialScore& e : list)
          if (e.userID == p.id) {
            e.userImage = p.image;
            e.userName = trim(p.userName);
          }
    if (!s->onUpdatedLeaderboardInformation.empty()) s->onUpdatedLeaderboardInformation.raise();
  });
}

// Does nothing away from Google Play and iOS, or while nobody listens. A missing avatar is
// replaced by the default one, which is also stored so that GetUserAvatar agrees with what the
// listeners received.
void VantuSocial::NotifyUsernameAndAvatar(std::shared_ptr<engine::Texture> avatar, const std::string& name) {
  if (!platformBuild() || onUpdatedSocialInformation.empty()) return;
  if (!avatar) {
    avatar = googleDefaultAvatar;
    userAvatar = avatar;
  }
  onUpdatedSocialInformation.raise(avatar, name);
}

// Only whitespace at the two ends goes; characters inside the text stay.
std::string VantuSocial::RemoveSpecialCharacters(const std::string& str) { return trim(str); }

// An unknown board or another platform gives an empty string. On iOS each build type other than
// Free, Premium included, takes the paid board's id.
std::string VantuSocial::GetPlatformLeaderBoardID(VantuLeaderBoardID id, VantuPlatformTarget p, int buildType) {
  std::string result;
  for (const VantuLeaderBoardData& d : VantuLeaderBoardConfig::LEADERBOARDS()) {
    if (d.leaderBoardID != id) continue;
    if (p == VantuPlatformTarget::Apple_iOS)
      result = buildType == int(VantuBuildType::Free) ? d.iOSFreeLeaderBoard : d.iOSPaidLeaderBoard;
    else if (p == VantuPlatformTarget::Android_GooglePlay)
      result = d.gPlayLeaderBoard;
  }
  return result;
}

std::string VantuSocial::GetPlatformLeaderBoardID(VantuLeaderBoardID id) {
  return GetPlatformLeaderBoardID(id, VantuBuildConfig::BUILD_PLATFORM, int(VantuBuildConfig::BUILD_TYPE));
}

// ---- VantuSocialButton ----------------------------------------------------------

void VantuSocialButton::onCreate() { object().setActive(false); }

void VantuSocialButton::ShowLeaderboard() {
  VantuTools::Social()->ShowLeaderboard(VantuLeaderBoardID::DEFAULT_HIGH_SCORE, false);
}

// Writes one line per entry, such as "#3 Player = 1200". Placeholders are not filtered out, so one
// shows up with rank 2147483647 and "Loading...".
std::string VantuSocialButton::scoresText() const {
  std::string out = "SCORES:\n";
  for (const VantuSocialScore& s : VantuTools::Social()->GetScores(VantuLeaderBoardID::DEFAULT_HIGH_SCORE))
    out += "#" + std::to_string(s.rank) + " " + s.userName + " = " + s.score_formatted + "\n";
  return out;
}

void VantuSocialButton::OnLeaderboardInformation() {
  VantuSocialScore best = VantuTools::Social()->GetUserHighScore(VantuLeaderBoardID::DEFAULT_HIGH_SCORE);
  // Without a rank the label keeps the text it had.
  if (best.rank != kNoRank)
    if (engine::Text* t = userScore.get()) t->text = "Score: " + best.score_formatted + " #" + std::to_string(best.rank);
  engine::logInfo(scoresText());
}

void VantuSocialButton::OnSocialInformation(const std::shared_ptr<engine::Texture>& avatar, const std::string& name) {
  if (avatar)
    if (engine::RawImage* img = userAvatar.get()) img->texture = avatar;
  if (engine::Text* t = userName.get(); t && !trim(t->text).empty()) t->text = name;
}

void VantuSocialButton::onDestroy() {
  // The hub may be gone already at the end of the run; nothing is made for this.
  VantuTools* hub = VantuTools::_Instance.get();
  VantuSocial* social = hub ? hub->_Social.get() : nullptr;
  if (!social) return;
  // An id of 0 means there is no subscription to take back.
  if (leaderboardSubscription) social->onUpdatedLeaderboardInformation.unsubscribe(leaderboardSubscription);
  if (socialSubscription) social->onUpdatedSocialInformation.unsubscribe(socialSubscription);
}
