#pragma once
// Local notifications as parameter records. Posting them is a native plugin's
// job, which this build has none of: sending fills the record and its delay
// and gives its id back; cancelling does nothing.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"

class VantuLocalNotification : public engine::Component {
 public:
  enum class NotificationIcon : int { Bell = 0, Clock = 1, Event = 2, Heart = 3, Message = 4, Star = 5 };
  using TimeSpan = std::chrono::duration<double>;

  struct NotificationParams {
    int Id = 0;
    TimeSpan Delay{0};
    std::string Title;
    std::string Message;
    std::string Ticker;
    bool Sound = true;
    bool Vibrate = true;
    bool Light = true;
    NotificationIcon SmallIcon = NotificationIcon::Bell;
    engine::Color SmallIconColor{0.f, 0.f, 0.f, 0.f};
    std::string LargeIcon;
  };

  // Where a native plugin would be reached.
  static constexpr const char* FullClassName = "com.stoplinegames.notifications.LocalNotificationController";
  static constexpr const char* MainActivityClassName = "com.stoplinegames.citybus.MainActivity";

  int Send(TimeSpan delay, const std::string& title, const std::string& message, const engine::Color& smallIconColor,
           NotificationIcon smallIcon = NotificationIcon::Bell);
  int SendWithAppIcon(TimeSpan delay, const std::string& title, const std::string& message,
                      const engine::Color& smallIconColor, NotificationIcon smallIcon = NotificationIcon::Bell);
  int SendCustom(const NotificationParams& notificationParams);
  void SendNotification(int SentId, int64_t Seconds, const std::string& SentTitle, const std::string& SentText);
  void ScheduleSimple();
  void ScheduleNormal();
  void Cancel(int) {}
  void CancelAll() {}
  void CancelAllNonStatic() {}

  static int ColotToInt(const engine::Color& color);
  static std::string GetSmallIconName(NotificationIcon icon);

  // The last record handed over and its delay in milliseconds.
  NotificationParams lastSent;
  double lastDelayMs = 0.0;
};
