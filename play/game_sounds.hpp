#pragma once
// The game's sounds: the clips it defines in the engine's clip library (made
// at start-up at the output's rate), its volume groups, the audio settings
// and one-shot effects that belong to no object.
#include <memory>
#include <string>

namespace engine {
struct AudioClip;
class SettingsStore;
}  // namespace engine

namespace sounds {

// Clip names.
inline constexpr const char* kEngine = "engine";          // the bus's diesel, a seamless loop
inline constexpr const char* kHorn = "horn";              // two-tone horn, loops while held
inline constexpr const char* kDoor = "door";              // air hiss and the leaf's stop
inline constexpr const char* kTick = "tick";              // indicator relay
inline constexpr const char* kStopChime = "stopChime";    // a stop served
inline constexpr const char* kRouteChime = "routeChime";  // the route completed
inline constexpr const char* kFailure = "failure";        // mission failed
inline constexpr const char* kCityHum = "cityHum";        // far traffic, a loop
inline constexpr const char* kSeaWind = "seaWind";        // wind and surf, a loop
inline constexpr const char* kCarEngine = "carEngine";    // a car's engine, a loop
inline constexpr const char* kCarHorn = "carHorn";        // a car's short horn
inline constexpr const char* kCrossingBeep = "crossingBeep";  // walk signal at a red light

// The mixer's volume groups: the bus's engine has its own volume.
enum Group : int { effects = 0, engine = 1 };

// Puts every clip above into the engine's clip library. Idempotent.
void defineClips();
// Stores every clip above, made at `sampleRate`, in the data folder's sounds/,
// where the library reads them instead of making them again.
bool writeClipFiles(const std::string& dataDir, int sampleRate, std::string& error);
// A clip of the library; null only for a name never defined.
std::shared_ptr<engine::AudioClip> clip(const std::string& name);

// Plays a clip once, flat, in the effects group (no-op without audio).
void playEffect(const std::string& name, float volume = 1.f, float pitch = 1.f);

// Audio settings, saved in the settings store.
inline constexpr const char* kMasterVolumeKey = "AudioMasterVolume";
inline constexpr const char* kEngineVolumeKey = "AudioEngineVolume";
inline constexpr const char* kEffectsVolumeKey = "AudioEffectsVolume";
inline constexpr const char* kMutedKey = "AudioMuted";

struct AudioSettings {
  float master = 0.8f, engine = 0.8f, effects = 0.9f;  // 0..1
  bool muted = false;
  static AudioSettings read(const engine::SettingsStore& s);  // out-of-range values clamped
  void write(engine::SettingsStore& s) const;                 // and saves
};
// Sets the engine's mixer from the settings (no-op without audio).
void applyAudioSettings(const AudioSettings& a);

}  // namespace sounds
