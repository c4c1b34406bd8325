#pragma once
// What the driver is told while driving: the next stop and how far it is, a
// docking guide near the stop, a word when a stop is served, a warning when the
// bus heads the wrong way, and at the end the route's time beside its best.
// In the garage it writes the shown route's record into the planner.
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

// Best times per route, in the settings store under keys of our own.
namespace route_records {
std::string bestTimeKey(const std::string& bus, int missionNumber);
std::optional<float> bestTime(const std::string& bus, int missionNumber);
// Stores `seconds` when it beats the stored best (or there is none); true when it did.
bool recordTime(const std::string& bus, int missionNumber, float seconds);
// "1:07" for 67 s; hours as "1:02:03".
std::string formatTime(float seconds);
}  // namespace route_records

class DriverGuide : public engine::Component {
 public:
  // Set with the scene; each may be unset.
  engine::Ref<engine::Text> nextStopText;        // "Next stop: ... · 240 m"
  engine::Ref<engine::SceneObject> dockingPanel;
  engine::Ref<engine::Text> dockingText;
  engine::Ref<engine::SceneObject> messagePanel;  // "Stop served" with the boarded count
  engine::Ref<engine::Text> messageText;
  engine::Ref<engine::SceneObject> wrongWayPanel;
  engine::Ref<engine::Text> summaryText;   // the completion panel's line
  engine::Ref<engine::Text> plannerRecord; // in the garage: the shown route's record

  float dockingRange = 60.f;      // m before the stop where the docking guide shows
  float messageSeconds = 4.f;

  // After everything else of the frame, so a completion shows with its time at once.
  void onLateFrame() override;

  // The docking guide's line for a bus `distance` m short of the stop marker (negative: past it).
  static std::string dockingLine(float distance, float speed);

 private:
  void driving();
  void garage();
  void setText(engine::Text* t, const std::string& s);
  void show(engine::SceneObject* o, bool on);

  bool wasDriving_ = false, completed_ = false;
  double startTime_ = 0.0, messageUntil_ = 0.0;
  int stopsLeft_ = -1, seatsAtLastStop_ = 1, stopsTotal_ = 0;
  std::string busName_, lastStopName_;
  int missionNumber_ = 0;
};
