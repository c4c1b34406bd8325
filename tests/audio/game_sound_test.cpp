// The game's sounds heard through the mixer, with no device: each frame's
// output is captured as a player's speakers would have received it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include <unistd.h>

#include "app/setup.hpp"
#include "bus/bus_horn.hpp"
#include "bus/door_controller.hpp"
#include "bus/lights_controller.hpp"
#include "content/audio_options_ui.hpp"
#include "content/bus_models.hpp"
#include "content/game_scene_kit.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/resources.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "engine/settings_store.hpp"
#include "kit/vantu_tools.hpp"
#include "play/city_sounds.hpp"
#include "play/game_controller.hpp"
#include "play/game_sounds.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/engine_sound.hpp"
#include "vehicle/vehicle_manager.hpp"

using engine::Vec3;

namespace {
constexpr int kRate = engine::AudioSystem::kSampleRate;

double rms(const float* s, size_t n) {
  double e = 0;
  for (size_t i = 0; i < n; ++i) e += double(s[i]) * s[i];
  return n ? std::sqrt(e / double(n)) : 0.0;
}
double rms(const std::vector<float>& s) { return rms(s.data(), s.size()); }
double dbfs(double r) { return 20.0 * std::log10(std::max(r, 1e-12)); }

// RMS of the first difference: what rises when hiss and other highs come in.
double brightness(const std::vector<float>& s) {
  double e = 0;
  for (size_t i = 2; i < s.size(); i += 2) e += double(s[i] - s[i - 2]) * (s[i] - s[i - 2]);
  return std::sqrt(e / double(s.size() / 2));
}

// The left channel, low-passed and taken down to 8 kHz.
std::vector<float> mono8k(const float* stereo, size_t frames) {
  std::vector<float> out;
  for (size_t i = 0; i + 6 <= frames; i += 6) {
    float a = 0;
    for (size_t k = 0; k < 6; ++k) a += stereo[2 * (i + k)];
    out.push_back(a / 6.f);
  }
  return out;
}

// The pitch of the strongest period between 25 and 200 Hz, in hertz: the
// shortest lag whose normalised autocorrelation comes near the best one, so a
// period is not mistaken for twice itself.
double dominantPitch(const std::vector<float>& x) {
  const int rate = kRate / 6, lo = rate / 200, hi = rate / 25;
  std::vector<double> r(size_t(hi + 1), 0.0);
  double best = 0.0;
  for (int lag = lo; lag <= hi; ++lag) {
    double num = 0, ea = 0, eb = 0;
    for (size_t i = 0; i + size_t(lag) < x.size(); ++i) {
      num += double(x[i]) * x[i + size_t(lag)];
      ea += double(x[i]) * x[i];
      eb += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
    }
    r[size_t(lag)] = ea > 0 && eb > 0 ? num / std::sqrt(ea * eb) : 0.0;
    best = std::max(best, r[size_t(lag)]);
  }
  for (int lag = lo + 1; lag < hi; ++lag)
    if (r[size_t(lag)] >= 0.9 * best && r[size_t(lag)] >= r[size_t(lag - 1)] && r[size_t(lag)] >= r[size_t(lag + 1)])
      return double(rate) / lag;
  return 0.0;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = double(a.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

// Normalised autocorrelation at its best lag between 2 and 20 ms: near 1 for a
// tone, near 0 for noise.
double periodicity(const std::vector<float>& x, int rate) {
  double best = 0;
  const size_t n = std::min<size_t>(x.size(), size_t(rate / 5));
  for (int lag = rate / 500; lag <= rate / 50; ++lag) {
    double num = 0, ea = 0, eb = 0;
    for (size_t i = 0; i + size_t(lag) < n; ++i) {
      num += double(x[i]) * x[i + size_t(lag)];
      ea += double(x[i]) * x[i];
      eb += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
    }
    if (ea > 0 && eb > 0) best = std::max(best, num / std::sqrt(ea * eb));
  }
  return best;
}

// A bus of the game's own fleet on flat ground, a camera at the driver's
// shoulder, and the mixer's output captured frame by frame.
struct BusSound : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::AudioSystem* audio = nullptr;
  engine::SceneObject* bus = nullptr;
  vehicle::BusPhysicsController* controller = nullptr;
  vehicle::VehicleManager* manager = nullptr;
  std::vector<float> heard;  // everything, interleaved stereo
  content::MeshList meshes;

  void SetUp() override {
    auto& e = engine::Engine::get();
    e.reset();
    registerAllComponents(e.registry());
    audio = &e.addSystem(std::make_unique<engine::AudioSystem>(false));
    audio->setCapture([this](const float* s, int n) { heard.insert(heard.end(), s, s + 2 * n); });
    e.scenes().setActive(std::make_unique<engine::Scene>("sound"));
    scene = e.activeScene();
    scene->createObject("Ground").addComponent<engine::PlaneCollider>();
    auto& fleet = scene->createObject("Buses");
    bus = content::buildBus(*scene, content::busLooks().front(), fleet.transform(), {{0.f, 0.4f, 0.f}, 0.f}, meshes).bus;
    controller = bus->component<vehicle::BusPhysicsController>();
    auto& m = scene->createObject("VehicleManager").addComponent<vehicle::VehicleManager>();
    m.vehicles.emplace_back(bus);
    m.currentIndex = 0;
    manager = &m;
    auto& cam = scene->createObject("Main Camera", &bus->transform());
    cam.transform().setLocalPosition({0.f, 3.f, -8.f});
    cam.addComponent<engine::Camera>().isMain = true;
  }
  void TearDown() override { engine::Engine::get().reset(); }

  // Runs `seconds` of 60 Hz frames and returns what they sounded like.
  std::vector<float> run(double seconds) {
    const size_t from = heard.size();
    for (int i = 0; i < int(std::lround(seconds * 60.0)); ++i) engine::Engine::get().frame(1.0 / 60.0);
    return {heard.begin() + std::ptrdiff_t(from), heard.end()};
  }
  engine::AudioSource& engineLoop() { return *bus->component<vehicle::EngineSound>()->source; }
};

TEST_F(BusSound, EngineRunsWhileDrivingAndItsPitchFollowsTheRevs) {
  // In the garage the bus stands with its controller on, and silent.
  EXPECT_TRUE(controller->enabled());
  EXPECT_LT(rms(run(1.0)), 1e-4);
  EXPECT_FALSE(engineLoop().isPlaying());

  manager->setupForDriving();
  controller->handBrakeInput = controller->brakeInput = 0.f;
  // Twenty seconds: idle, then pulling away hard through the gears, then easing off.
  std::vector<double> rpm, pitch;
  const size_t start = heard.size();
  for (int f = 0; f < 20 * 60; ++f) {
    const double t = f / 60.0;
    controller->throttleInput = t < 3.0 ? 0.f : t < 15.0 ? 1.f : 0.2f;
    engine::Engine::get().frame(1.0 / 60.0);
    if (f % 15 == 14) {  // a quarter of a second
      const size_t frames = size_t(kRate / 4);
      const float* w = heard.data() + heard.size() - 2 * frames;
      rpm.push_back(std::abs(controller->engineSpeed()));
      pitch.push_back(dominantPitch(mono8k(w + frames, frames / 2)));  // its second half
    }
  }
  const std::vector<float> drive(heard.begin() + std::ptrdiff_t(start), heard.end());
  EXPECT_GT(dbfs(rms(drive)), -30.0) << "a drive must be heard";
  const auto lowest = std::min_element(rpm.begin(), rpm.end()) - rpm.begin();
  const auto highest = std::max_element(rpm.begin(), rpm.end()) - rpm.begin();
  ASSERT_GT(rpm[size_t(highest)], 1.8 * rpm[size_t(lowest)]) << "the bus never revved";
  EXPECT_GT(pitch[size_t(highest)], 1.8 * pitch[size_t(lowest)]);
  EXPECT_GT(correlation(rpm, pitch), 0.8);

  // Back to the garage: the engine stops, and stays off when the bus is switched on there.
  controller->setEnabled(false);
  run(0.2);
  EXPECT_FALSE(engineLoop().isPlaying());
  controller->setEnabled(true);
  EXPECT_LT(rms(run(0.5)), 1e-4);
}

TEST_F(BusSound, HornAndDoorsAreHeardAtOnceOverTheEngine) {
  manager->setupForDriving();
  run(1.0);
  const double idle = rms(run(0.05));
  const double idleBright = brightness(run(0.3));

  // The horn, pressed with its key, sounds within 50 ms and stops on release.
  auto& horn = scene->createObject("ButtonHorn");
  auto& hornSource = horn.addComponent<engine::AudioSource>();
  hornSource.clip = sounds::clip(sounds::kHorn);
  hornSource.loop = true;
  horn.addComponent<BusHorn>().horn = &hornSource;
  engine::ScriptedInput keys;
  keys.pressKey(engine::Key::H);
  EXPECT_GT(rms(run(0.05)), 2.0 * idle);
  keys.releaseKey(engine::Key::H);
  run(0.1);
  EXPECT_LT(rms(run(0.05)), 1.3 * idle);

  // The doors, opened as the HUD toggle does, hiss; closing hisses again.
  DoorController* doors = bus->component<DoorController>();
  doors->OnDoorOpenClose(true);
  EXPECT_GT(brightness(run(0.3)), 3.0 * idleBright);
  run(2.0);
  EXPECT_LT(brightness(run(0.3)), 1.5 * idleBright);
  doors->OnDoorOpenClose(false);
  EXPECT_GT(brightness(run(0.3)), 3.0 * idleBright);
}

// The pause panel's pause: the game clock and every sound stand still; resumed,
// the mix goes on from the sample where it stopped, as if never paused.
TEST_F(BusSound, PauseSilencesEverythingAndResumeCarriesOn) {
  manager->setupForDriving();
  run(1.0);
  VantuTools::PauseGame(true);
  EXPECT_EQ(engine::Engine::get().clock().timeScale(), 0.f);
  const auto paused = run(2.0);
  ASSERT_FALSE(paused.empty());
  for (float s : paused) ASSERT_EQ(s, 0.f);
  EXPECT_TRUE(engineLoop().isPlaying());
  VantuTools::PauseGame(false);
  const auto after = run(0.1);
  EXPECT_GT(rms(after), 1e-3);
  // Muting holds it again without touching the clock.
  VantuTools::MuteAudio(true);
  EXPECT_EQ(engine::Engine::get().clock().timeScale(), 1.f);
  for (float s : run(0.5)) ASSERT_EQ(s, 0.f);
  VantuTools::MuteAudio(false);
  EXPECT_GT(rms(run(0.1)), 1e-3);
}

// The flasher relay clicks at each blink of an indicator, and is quiet once it is off.
TEST_F(BusSound, IndicatorTicksWhileItBlinks) {
  auto* lights = bus->transform().findChild("Lights")->object().component<LightsController>();
  ASSERT_TRUE(lights);
  run(0.2);
  lights->OnDirectionalLightLeftOnOff(true);
  const auto blinking = run(2.05);
  // Clicks are short: count the 10 ms windows where one starts.
  int clicks = 0;
  bool inClick = false;
  const size_t w = size_t(kRate / 100) * 2;
  for (size_t i = 0; i + w <= blinking.size(); i += w) {
    const bool loud = rms(blinking.data() + i, w) > 1e-3;
    clicks += loud && !inClick;
    inClick = loud;
  }
  EXPECT_EQ(clicks, 5);  // lit, dark, lit, dark, lit: one every half second
  lights->OnDirectionalLightLeftOnOff(false);
  run(0.1);
  EXPECT_LT(rms(run(1.0)), 1e-4);
}

// A car held up behind the bus loses patience and honks, once in a while; its
// engine idles while it stands and revs as it moves off.
TEST_F(BusSound, ACarBehindTheBusHonks) {
  auto& car = scene->createObject("Car");
  car.transform().setPosition({0.f, 0.f, -11.f});  // facing +Z, the bus's tail ahead
  auto& engineSource = car.addComponent<engine::AudioSource>();
  engineSource.clip = sounds::clip(sounds::kCarEngine);
  engineSource.placed = true;
  auto& hornSource = car.addComponent<engine::AudioSource>();
  hornSource.clip = sounds::clip(sounds::kCarHorn);
  hornSource.placed = true;
  auto& sound = car.addComponent<CarSound>();
  sound.engineSource = &engineSource;
  sound.hornSource = &hornSource;
  int honks = 0;
  bool was = false;
  for (int f = 0; f < 20 * 60; ++f) {
    engine::Engine::get().frame(1.0 / 60.0);
    honks += hornSource.isPlaying() && !was;
    was = hornSource.isPlaying();
  }
  EXPECT_EQ(honks, 2);  // after 4 s, then 12 s later
  EXPECT_FLOAT_EQ(engineSource.pitch, sound.idlePitch);
  for (int f = 0; f < 60; ++f) {  // drives off at 10 m/s
    car.transform().setPosition(car.transform().position() + Vec3(10.f, 0.f, 0.f) / 60.f);
    engine::Engine::get().frame(1.0 / 60.0);
  }
  EXPECT_GT(engineSource.pitch, sound.idlePitch + 0.4f);
}

// The mission's moments each have their own sound: the one heard matches its clip best.
TEST_F(BusSound, StopsRouteAndFailureEachSoundTheirOwn) {  // the engine is off
  scene->createObject("GameController").addComponent<GameController>();
  struct Case {
    const char* what;
    void (*act)();
    const char* clip;
  };
  const Case cases[] = {
      {"stop served", [] { GameController::totalStopPointsCount = 3; GameController::ReleaseBus(); }, sounds::kStopChime},
      {"route completed", [] { GameController::totalStopPointsCount = 1; GameController::ReleaseBus(); },
       sounds::kRouteChime},
      {"mission failed", [] { GameController::MissionFailed(); }, sounds::kFailure},
  };
  for (const Case& c : cases) {
    run(2.5);
    const size_t from = heard.size();
    c.act();
    run(0.4);
    const std::vector<float> got = mono8k(heard.data() + from, (heard.size() - from) / 2);
    std::string best;
    double bestScore = -1;
    for (const char* name : {sounds::kStopChime, sounds::kRouteChime, sounds::kFailure}) {
      const auto clip = sounds::clip(name);
      // The mono clip taken down to 8 kHz the same way.
      std::vector<float> want;
      for (size_t i = 0; i + 6 <= clip->samples.size() && want.size() < got.size(); i += 6) {
        float a = 0;
        for (size_t k = 0; k < 6; ++k) a += clip->samples[i + k];
        want.push_back(a / 6.f);
      }
      const size_t n = std::min(want.size(), got.size());
      double num = 0, ea = 0, eb = 0;
      for (size_t i = 0; i < n; ++i) num += double(want[i]) * got[i], ea += double(want[i]) * want[i],
                                     eb += double(got[i]) * got[i];
      const double score = ea > 0 && eb > 0 ? num / std::sqrt(ea * eb) : 0;
      if (score > bestScore) bestScore = score, best = name;
    }
    EXPECT_EQ(best, c.clip) << c.what;
    EXPECT_GT(bestScore, 0.9) << c.what;
  }
}

TEST(GameClips, AreAudibleSeamlessAndTellHornFromDoor) {
  sounds::defineClips();
  for (const std::string& n : engine::clipLibrary().names()) {
    auto c = sounds::clip(n);
    ASSERT_TRUE(c) << n;
    float peak = 0;
    for (float s : c->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.3f) << n;
    EXPECT_LE(peak, 1.f) << n;
  }
  for (const char* n : {sounds::kEngine, sounds::kHorn, sounds::kCityHum, sounds::kSeaWind, sounds::kCarEngine}) {
    auto c = sounds::clip(n);
    // The step across the seam is no bigger than the steps inside the loop.
    float maxStep = 0;
    for (size_t i = 1; i < c->samples.size(); ++i)
      maxStep = std::max(maxStep, std::fabs(c->samples[i] - c->samples[i - 1]));
    EXPECT_LE(std::fabs(c->samples.front() - c->samples.back()), maxStep) << n;
  }
  // A horn is a tone, a door is air.
  auto horn = sounds::clip(sounds::kHorn), door = sounds::clip(sounds::kDoor);
  EXPECT_GT(periodicity(horn->samples, horn->sampleRate), 0.8);
  EXPECT_LT(periodicity(door->samples, door->sampleRate), 0.3);
  EXPECT_LT(sounds::clip(sounds::kTick)->seconds(), 0.1f);
}

// The build stores the clips in the data folder; what the game reads there is
// what the code makes, sample for sample.
TEST(GameClips, StoredInTheDataFolderAsTheyAreMade) {
  auto& e = engine::Engine::get();
  e.reset();
  const int rate = engine::AudioSystem::kSampleRate;
  const std::string& stored = STOPLINE_DATA_DIR;
  sounds::defineClips();
  engine::clipLibrary().setSampleRate(rate + 1);
  engine::clipLibrary().setSampleRate(rate);  // drops the clips made so far
  const std::vector<std::string> names = engine::clipLibrary().names();
  std::map<std::string, std::vector<float>> made;
  for (const std::string& n : names) made[n] = sounds::clip(n)->samples;  // no data folder: synthesised
  const std::string dir = (std::filesystem::temp_directory_path() / ("stopline_clips_" + std::to_string(::getpid()))).string();
  std::string error;
  ASSERT_TRUE(sounds::writeClipFiles(dir, rate, error)) << error;
  for (const std::string& folder : {dir, stored}) {
    SCOPED_TRACE(folder);
    for (const std::string& n : names) {
      engine::WavData w;
      ASSERT_TRUE(engine::readWav(folder + "/sounds/" + n + ".wav", w, error)) << error;
      EXPECT_EQ(w.sampleRate, rate);
      EXPECT_EQ(w.samples, made[n]) << n;
    }
  }
  // The library reads them from the data folder, and makes what is missing.
  std::filesystem::remove(dir + "/sounds/" + std::string(sounds::kHorn) + ".wav");
  e.resources().setDataDir(dir);
  engine::clipLibrary().setSampleRate(rate + 1);
  engine::clipLibrary().setSampleRate(rate);
  for (const std::string& n : names) EXPECT_EQ(sounds::clip(n)->samples, made[n]) << n;
  std::filesystem::remove_all(dir);
  e.reset();
}

TEST(AudioSettings, AreStoredClampedAndSetTheMixer) {
  auto& e = engine::Engine::get();
  e.reset();
  auto& audio = e.addSystem(std::make_unique<engine::AudioSystem>(false));
  engine::SettingsStore& store = e.settings();
  EXPECT_EQ(sounds::AudioSettings::read(store).master, sounds::AudioSettings{}.master);  // defaults
  store.setFloat(sounds::kMasterVolumeKey, 7.f);
  store.setFloat(sounds::kEngineVolumeKey, -1.f);
  store.setString(sounds::kEffectsVolumeKey, "loud");
  sounds::AudioSettings a = sounds::AudioSettings::read(store);
  EXPECT_EQ(a.master, 1.f);
  EXPECT_EQ(a.engine, 0.f);
  EXPECT_EQ(a.effects, sounds::AudioSettings{}.effects);
  a.engine = 0.4f;
  a.effects = 0.3f;
  a.write(store);
  EXPECT_FLOAT_EQ(store.getFloat(sounds::kEngineVolumeKey), 0.4f);
  sounds::applyAudioSettings(sounds::AudioSettings::read(store));
  EXPECT_FLOAT_EQ(audio.mixer().masterVolume(), 1.f);
  EXPECT_FLOAT_EQ(audio.mixer().groupVolume(sounds::engine), 0.4f);
  EXPECT_FLOAT_EQ(audio.mixer().groupVolume(sounds::effects), 0.3f);
  a.muted = true;
  a.write(store);
  sounds::applyAudioSettings(sounds::AudioSettings::read(store));
  EXPECT_EQ(audio.mixer().masterVolume(), 0.f);
  e.reset();
}

// Forty cars round the camera: the nearest are heard, each from its side.
TEST(CitySound, FortyCarsAreHeardNearestFirstWithinTheCap) {
  auto& e = engine::Engine::get();
  e.reset();
  registerAllComponents(e.registry());
  auto& audio = e.addSystem(std::make_unique<engine::AudioSystem>(false));
  std::vector<float> heard;
  audio.setCapture([&](const float* s, int n) { heard.insert(heard.end(), s, s + 2 * n); });
  e.scenes().setActive(std::make_unique<engine::Scene>("city"));
  engine::Scene& s = *e.activeScene();
  s.createObject("Main Camera").addComponent<engine::Camera>().isMain = true;
  std::vector<engine::AudioSource*> engines;
  for (int i = 0; i < 40; ++i) {
    auto& car = s.createObject("Car" + std::to_string(i));
    // Twenty on the right, twenty on the left, 10 m further out each.
    car.transform().setPosition({(i % 2 ? -1.f : 1.f) * (12.f + 10.f * float(i / 2)), 0.f, 0.f});
    auto& src = car.addComponent<engine::AudioSource>();
    src.clip = sounds::clip(sounds::kCarEngine);
    src.placed = true;
    car.addComponent<CarSound>().engineSource = &src;
    engines.push_back(&src);
  }
  for (int i = 0; i < 30; ++i) e.frame(1.0 / 60.0);
  for (auto* src : engines) EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(audio.mixer().voiceCount(), 40);
  EXPECT_EQ(audio.mixer().audibleCount(), audio.mixer().maxVoices());
  EXPECT_LT(audio.mixer().maxVoices(), 40);

  // Alone, a near car to the right is louder than a far one, and on the right.
  for (auto* src : engines) src->stop();
  auto level = [&](int car) {
    engines[size_t(car)]->play();
    for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);
    heard.clear();
    for (int i = 0; i < 12; ++i) e.frame(1.0 / 60.0);
    engines[size_t(car)]->stop();
    for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);
    double l = 0, r = 0;
    for (size_t k = 0; k < heard.size(); k += 2) l += double(heard[k]) * heard[k], r += double(heard[k + 1]) * heard[k + 1];
    return std::pair{l, r};
  };
  const auto nearRight = level(0), farRight = level(16), nearLeft = level(1);
  EXPECT_GT(nearRight.second, 10.0 * farRight.second);
  EXPECT_GT(farRight.second, 0.0);
  EXPECT_GT(nearRight.second, 10.0 * nearRight.first);
  EXPECT_GT(nearLeft.first, 10.0 * nearLeft.second);
  e.reset();
}

TEST(CitySound, WindGrowsTowardsTheSea) {
  CityAmbience a;
  a.seaEdgeX = 1800.f;
  a.windReach = 600.f;
  EXPECT_FLOAT_EQ(a.windShare(1900.f), 1.f);
  EXPECT_GT(a.windShare(1500.f), a.windShare(1300.f));
  EXPECT_FLOAT_EQ(a.windShare(-2000.f), 0.1f);
}

}  // namespace

namespace {
// The garage's sound panel, pressed as a player presses it.
TEST(AudioOptionsPanel, StepsSaveAndAreHeard) {
  auto& e = engine::Engine::get();
  e.reset();
  registerAllComponents(e.registry());
  auto& audio = e.addSystem(std::make_unique<engine::AudioSystem>(false));
  const std::string file = (std::filesystem::temp_directory_path() / "stopline_audio_options.json").string();
  std::filesystem::remove(file);
  e.settings().open(file);
  e.scenes().setActive(std::make_unique<engine::Scene>("garage"));
  engine::Scene& s = *e.activeScene();
  auto& canvas = s.createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  content::buildAudioOptions(s, canvas);
  e.frame(1.0 / 60.0);
  auto press = [&](const char* name) {
    engine::SceneObject* o = s.findObject(name, true);
    ASSERT_TRUE(o) << name;
    o->component<engine::Button>()->onClick.fire();
  };
  engine::SceneObject* panel = s.findObject("SoundPanel", true);
  EXPECT_FALSE(panel->activeSelf());
  press("ButtonSound");
  EXPECT_TRUE(panel->activeSelf());
  for (int i = 0; i < 12; ++i) press("EngineQuieter");  // past the bottom
  press("EffectsLouder");
  press("MasterQuieter");
  auto text = [&](const char* name) { return s.findObject(name, true)->component<engine::Text>()->text; };
  EXPECT_EQ(text("EngineValue"), "0 %");
  EXPECT_EQ(text("EffectsValue"), "100 %");
  EXPECT_EQ(text("MasterValue"), "70 %");
  EXPECT_EQ(audio.mixer().groupVolume(sounds::engine), 0.f);
  EXPECT_FLOAT_EQ(audio.mixer().masterVolume(), 0.7f);
  press("ButtonMute");
  EXPECT_EQ(audio.mixer().masterVolume(), 0.f);
  EXPECT_EQ(s.findObject("ButtonMute", true)->transform().findChild("Label")->object().component<engine::Text>()->text,
            "Sound off");
  // Saved: a fresh read of the file gives the same.
  engine::SettingsStore again;
  again.open(file);
  const sounds::AudioSettings a = sounds::AudioSettings::read(again);
  EXPECT_EQ(a.engine, 0.f);
  EXPECT_FLOAT_EQ(a.master, 0.7f);
  EXPECT_EQ(a.effects, 1.f);
  EXPECT_TRUE(a.muted);
  e.reset();
  std::filesystem::remove(file);
}
}  // namespace
