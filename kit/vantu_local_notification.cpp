/*
 * Every send fills a NotificationParams record and ends in SendCustom, which stores it in lastSent
 * and its delay in lastDelayMs, so a later send replaces the earlier record. Send and
 * SendWithAppIcon share one builder that draws a random id, while SendNotification takes its id
 * from the caller. The static helpers at the end pack a colour into an integer and name an icon,
 * and touch no state.
 */
#include "kit/vantu_local_notification.hpp"

#include <algorithm>

#include "engine/random.hpp"

namespace {
VantuLocalNotification::NotificationParams standard(VantuLocalNotification::TimeSpan delay, const std::string& title,
                                                    const std::string& message, const engine::Color& colour,
                                                    VantuLocalNotification::NotificationIcon icon) {
  VantuLocalNotification::NotificationParams p;
  // The id is random, so a caller learns it only from the returned value or from lastSent.
  p.Id = engine::Random::shared().range(int32_t(0), int32_t(2147483647));
  p.Delay = delay;
  p.Title = title;
  p.Message = message;
  p.Ticker = message;
  p.SmallIcon = icon;
  p.SmallIconColor = colour;
  return p;
}
}  // namespace

int VantuLocalNotification::Send(TimeSpan delay, const std::string& title, const std::string& message,
                                 const engine::Color& colour, NotificationIcon icon) {
  NotificationParams p = standard(delay, title, message, colour, icon);
  p.LargeIcon = "";
  return SendCustom(p);
}

int VantuLocalNotification::SendWithAppIcon(TimeSpan delay, const std::string& title, const std::string& message,
                                            const engine::Color& colour, NotificationIcon icon) {
  NotificationParams p = standard(delay, title, message, colour, icon);
  p.LargeIcon = "app_icon";
  return SendCustom(p);
}

int VantuLocalNotification::SendCustom(const NotificationParams& p) {
  lastSent = p;
  // TimeSpan counts seconds as a double, so fractions survive the conversion: 5.0 gives 5000.0 and
  // 0.0015 gives 1.5.
  lastDelayMs = std::chrono::duration<double, std::milli>(p.Delay).count();
  return p.Id;
}

void VantuLocalNotification::SendNotification(int id, int64_t seconds, const std::string& title,
                                              const std::string& text) {
  NotificationParams p;
  p.Id = id;
  p.Delay = TimeSpan(double(seconds));
  p.Title = title;
  p.Message = text;
  p.SmallIcon = NotificationIcon::Bell;
  p.Ticker = "Ticker";
  p.SmallIconColor = engine::Color(255.f / 255.f, 68.f / 255.f, 68.f / 255.f, 255.f / 255.f);
  p.LargeIcon = "app_icon";
  SendCustom(p);
}

void VantuLocalNotification::ScheduleSimple() {
  Send(TimeSpan(5.0), "Simple notification", "Customize icon and color", engine::Color(1.f, 0.3f, 0.15f, 1.f),
       NotificationIcon::Bell);
}

void VantuLocalNotification::ScheduleNormal() {
  SendWithAppIcon(TimeSpan(5.0), "Notification", "Notification with app icon", engine::Color(0.f, 0.6f, 1.f, 1.f),
                  NotificationIcon::Message);
}

// Packs red, green and blue as 0xRRGGBB and leaves alpha out. Clamping to 0..1 keeps a channel
// from spilling into its neighbour, and the cast truncates: (1, 0.5, 0) gives 255 * 65536 + 127 *
// 256 + 0 = 16744192.
int VantuLocalNotification::ColotToInt(const engine::Color& c) {
  auto channel = [](float v) { return int(std::clamp(v, 0.f, 1.f) * 255.f); };
  return channel(c.r) * 65536 + channel(c.g) * 256 + channel(c.b);
}

std::string VantuLocalNotification::GetSmallIconName(NotificationIcon icon) {
  static const char* const names[] = {"bell", "clock", "event", "heart", "message", "star"};
  const int i = int(icon);
  // The table follows the enum's order, so Message (4) gives "anp_message". A value outside 0..5
  // gives the bare prefix instead of reading past the table.
  return std::string("anp_") + (i >= 0 && i < 6 ? names[i] : "");
}
