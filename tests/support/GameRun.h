// Whole runs of the game in the test process, and the content scenes loaded into a test's own
// engine.
//
//   GameRun run;                         a fresh store in a temporary folder
//   run.set("Level", 3);                 saved before the run, as a player's earlier session would
//   auto r = run.play("Mission1", "at 0.5 press UIManager.SkipTutorial\nat 9 quit\n");
//   r.frameOf("info Enemy :2");          the first frame whose record is that, or -1
//   run.getInt("TotalEarning");          what the run saved
//
//   MissionScene m("Mission1", {{"Level", 7}});   the scene in this test's engine, woken but
//   m.frames(10);                                 not yet started; drive it frame by frame
#pragma once

#include "engine/ads/AdNetwork.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "support/TempDir.h"

namespace tgtest {

// Registers the engine's and the game's components once.
void registerAll();
std::string contentDir();
// The bindings of content/input.json, as a run reads them.
tg::InputBindings contentBindings();
// The layers and gravity of content/physics.json, as a run reads them.
tg::PhysicsSettings contentPhysics();
// The build number of a scene of the build (its ad placement, say); -1 when none answers to it.
int buildNumber(const std::string& scene);
// The same as text, for log lines.
std::string placementOf(const std::string& scene);

struct RunResult {
    int status = -1;
    std::vector<tg::LogRecord> records;

    // The first frame with a record whose "<level> <message>" is `line`, or -1.
    long frameOf(const std::string& line) const;
    // Every frame with such a record.
    std::vector<long> framesOf(const std::string& line) const;
    // The first frame, at or after `from`, of a record that starts with `prefix`; -1 if none.
    long frameStarting(const std::string& prefix, long from = 0) const;
    bool has(const std::string& line) const { return frameOf(line) >= 0; }
    // The text of `path` in the dump taken at `frame` ("" if it recorded none).
    std::string dumpedText(long frame, const std::string& path) const;
    bool dumpedObject(long frame, const std::string& path) const;
    std::vector<long> dumpFrames() const;
    std::string all() const;  // the whole log, for failure messages
};

// The ad network that the MissionScenes and GameRun runs made from now on talk to, one the test
// keeps alive; nullptr: each makes a local one of its own.
void installAds(tg::AdNetwork* network);
tg::AdNetwork* installedAds();

// Installs a network for as long as it is in scope.
struct InstalledAds {
    explicit InstalledAds(tg::AdNetwork& network) { installAds(&network); }
    ~InstalledAds() { installAds(nullptr); }
};

class GameRun {
public:
    GameRun();
    void set(const std::string& key, int value);
    void set(const std::string& key, float value);
    void set(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int def = 0);
    float getFloat(const std::string& key, float def = 0.0f);
    std::string getString(const std::string& key, const std::string& def = "");
    // Plays in a window (on SDL's offscreen driver) rather than headless: real time, not `dt`.
    bool inWindow = false;
    // The bot of --autoplay plays the soldier.
    bool autoplay = false;
    // Plays with `--offscreen`: every frame drawn, at the fixed step, with no display.
    bool offscreen = false;
    // Puts what hangs on bones there every animation step, as a drawn run does, where a headless
    // run leaves it to the first reader.
    bool bonesEveryFrame = false;
    // In a window, steps by `dt` all the same, as a headless run does.
    bool fixedStep = false;
    // Ends the run a second after a result panel has stopped the game (the time scale down to
    // 0.001), having logged "level over kills K" with the K on the panel's kill label: a whole
    // level played without guessing its length.
    bool stopWhenOver = false;
    // Runs the game from `scene` with the script, tracing on, a step of `dt`. The run talks to the
    // ad network the test installed or, with none, to a fresh local one of its own.
    RunResult play(const std::string& scene, const std::string& script, double dt = 1.0 / 60.0);
    const std::string& prefsFile() const { return prefs_; }

private:
    tg::test::TempDir dir_;
    std::string prefs_;
};

class MissionScene {
public:
    // Loads a scene of the build into a fresh engine with an in-memory store holding `prefs`;
    // the scene is created (every onCreate has run) but no frame has run yet.
    explicit MissionScene(const std::string& scene, const std::map<std::string, int>& prefs = {});
    ~MissionScene();

    void frames(int n, double dt = 1.0 / 60.0);
    // Frames until `seconds` of real time have passed.
    void seconds(double s, double dt = 1.0 / 60.0);
    tg::GameObject& object(const std::string& path);
    template <class T>
    T& the() {
        T* t = engine.findObjectOfType<T>(true);
        if (!t) throw std::runtime_error("the scene has no such component");
        return *t;
    }
    std::string text(const std::string& path);
    bool active(const std::string& path);

    std::unique_ptr<tg::PrefStore> store;
    tg::Engine engine;
    tg::InputSystem& input = engine.add<tg::InputSystem>();
    tg::PhysicsSystem& physics = engine.add<tg::PhysicsSystem>(contentPhysics());
    tg::TweenSystem& tweens = engine.add<tg::TweenSystem>();
    tg::AudioSystem& audio = engine.add<tg::AudioSystem>();
    tg::UiSystem& ui = engine.add<tg::UiSystem>();
    tg::SceneManager* scenes = nullptr;
};

}  // namespace tgtest
