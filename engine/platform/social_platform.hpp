#pragma once
// The platform's game service as the game sees it: the local user, user
// profiles by id and score records. A desktop build has no game service: the
// local user is never signed in and profile requests go unanswered.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;

struct SocialUserProfile {
  std::string id;
  std::string userName;
  std::shared_ptr<Texture> image;
};

struct SocialScore {
  std::string userID;
  int64_t value = 0;
  std::string formattedValue;
  std::tm date{};  // as the service reports it
  int rank = 0;
};

class SocialPlatform {
 public:
  using ProfilesDone = std::function<void(const std::vector<SocialUserProfile>&)>;
  static SocialPlatform& get() {
    static SocialPlatform p;
    return p;
  }
  bool authenticated = false;
  std::string localUserId;
  // Set by a binding to a game service; answers on the main thread.
  std::function<void(const std::vector<std::string>&, ProfilesDone)> profileLoader;

  void loadUsers(const std::vector<std::string>& ids, ProfilesDone done) {
    if (profileLoader) profileLoader(ids, std::move(done));
  }
  void reset() { *this = SocialPlatform(); }
};

}  // namespace engine
