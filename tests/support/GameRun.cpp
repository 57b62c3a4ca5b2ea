/*
 * Gives tests two ways to exercise the game: a whole program run whose log can be searched
 * afterwards, and a content scene loaded into an engine that the test steps itself. For a run, the
 * script is written to a temporary folder, the options and extra systems are assembled, and the
 * records are captured while the game plays, to be scanned later by the result's queries. Saved
 * values travel through a preference file in that same folder, written before the run and read
 * after it. Both ways share the component registration and the pointer to an installed ad network,
 * which therefore has to be set before either begins.
 */
#include "support/GameRun.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/app/Application.h"
#include "engine/app/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/app/Runner.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/bot/Autoplay.h"
#include "support/InputProbe.h"

namespace tgtest {

void registerAll() {
    static bool done = false;
    if (done) return;
    done = true;
    tg::registerEngineComponents();
    tg::game::registerGameComponents();
    tg::componentTypeOf<InputProbe>();
}

std::string contentDir() { return TOWNGUARD_SOURCE_CONTENT; }

tg::PhysicsSettings contentPhysics() {
    std::vector<std::string> errors;
    return tg::PhysicsSettings::read(contentDir() + "/physics.json", errors);
}

tg::InputBindings contentBindings() {
    std::vector<std::string> errors, warnings;
    return tg::InputBindings::load(contentDir() + "/input.json", "", errors, warnings);
}

int buildNumber(const std::string& scene) {
    std::vector<std::string> errors;
    static const tg::BuildList build = tg::BuildList::read(contentDir() + "/build.json", errors);
    return build.indexOf(scene);
}

std::string placementOf(const std::string& scene) { return std::to_string(buildNumber(scene)); }

// The level name is part of the match and the whole line must be equal: "info Enemy :2" does not
// find "info Enemy :20".
long RunResult::frameOf(const std::string& line) const {
    for (auto& r : records)
        if (std::string(tg::logLevelName(r.level)) + " " + r.message == line) return static_cast<long>(r.frame);
    return -1;
}

// A frame holding two matching records appears twice in the result.
std::vector<long> RunResult::framesOf(const std::string& line) const {
    std::vector<long> out;
    for (auto& r : records)
        if (std::string(tg::logLevelName(r.level)) + " " + r.message == line) out.push_back(static_cast<long>(r.frame));
    return out;
}

long RunResult::frameStarting(const std::string& prefix, long from) const {
    for (auto& r : records) {
        if (static_cast<long>(r.frame) < from) continue;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // starts-with test on "<level> <message>".
        if ((std::string(tg::logLevelName(r.level)) + " " + r.message).rfind(prefix, 0) == 0)
            return static_cast<long>(r.frame);
    }
    return -1;
}

// Matches the message alone, without its level name. The result is "" both when the dump has no
// such record and when the recorded text was itself empty.
std::string RunResult::dumpedText(long frame, const std::string& path) const {
    const std::string prefix = "dump text " + path + " = ";
    for (auto& r : records)
        if (static_cast<long>(r.frame) == frame && r.message.rfind(prefix, 0) == 0) return r.message.substr(prefix.size());
    return "";
}

bool RunResult::dumpedObject(long frame, const std::string& path) const {
    for (auto& r : records)
        if (static_cast<long>(r.frame) == frame && r.message == "dump object " + path) return true;
    return false;
}

// Takes the "dump timescale " record as the mark of a dump, giving one entry for each such record.
std::vector<long> RunResult::dumpFrames() const {
    std::vector<long> out;
    for (auto& r : records)
        if (r.message.rfind("dump timescale ", 0) == 0) out.push_back(static_cast<long>(r.frame));
    return out;
}

// Object dumps and "active " records are left out to keep failure messages readable.
std::string RunResult::all() const {
    std::string s;
    for (auto& r : records)
        if (r.message.rfind("dump object", 0) != 0 && r.message.rfind("active ", 0) != 0) s += r.line() + "\n";
    return s;
}

namespace {
// Not owned: the test that installs a network keeps it alive for as long as runs or scenes use it.
tg::AdNetwork* g_installedAds = nullptr;
}

void installAds(tg::AdNetwork* network) { g_installedAds = network; }
tg::AdNetwork* installedAds() { return g_installedAds; }

// The folder member is declared before the path, so it exists by the time the file name is taken
// from it.
GameRun::GameRun() : prefs_(dir_.file("prefs.sqlite3")) { registerAll(); }

static std::unique_ptr<tg::PrefStore> openStore(const std::string& path) {
    tg::PrefOpenResult r = tg::PrefStore::open(path);
    if (!r) throw std::runtime_error(r.error);
    return std::move(r.store);
}

// Each accessor opens the store for a single statement; the temporary owner closes it at the end,
// so no handle from here stays open while play runs the game on the same file.
void GameRun::set(const std::string& key, int value) { openStore(prefs_)->setInt(key, value); }
void GameRun::set(const std::string& key, float value) { openStore(prefs_)->setFloat(key, value); }
void GameRun::set(const std::string& key, const std::string& value) { openStore(prefs_)->setString(key, value); }
int GameRun::getInt(const std::string& key, int def) { return openStore(prefs_)->getInt(key, def); }
float GameRun::getFloat(const std::string& key, float def) { return openStore(prefs_)->getFloat(key, def); }
std::string GameRun::getString(const std::string& key, const std::string& def) {
    return openStore(prefs_)->getString(key, def);
}

namespace {

// Watches for a result panel (the time scale drops to 0.001 behind one) and ends the run a real
// second later, once the panel has paid and counted.
class StopWhenOver : public tg::EngineSystem {
public:
    explicit StopWhenOver(tg::Engine& engine) : engine_(engine) {}
    tg::PhaseSet phases() const override { return tg::Phase::Update; }
    void run(tg::Phase) override {
        if (tg::Time::timeScale() > 0.01f) {
            // A pause that ends within the second starts the count afresh.
            stoppedFor_ = 0.0f;
            return;
        }
        // Real time is needed here: at a scale of 0.001, one second of game time would take about
        // 1000 real seconds.
        stoppedFor_ += tg::Time::realDeltaTime();
        // The flag keeps the log line and the quit to a single occurrence even if more updates
        // follow.
        if (stoppedFor_ < 1.0f || told_) return;
        told_ = true;
        // Stays "?" when neither panel is showing or the shown one has no Text on its label.
        std::string kills = "?";
        for (const char* panel : {"Canvas/CompletePanel/Kills", "Canvas/FailedPanel/Kills"})
            if (tg::GameObject* o = engine_.find(panel); o && o->activeInHierarchy())
                if (auto* t = o->getComponent<tg::Text>()) kills = t->text;
        tg::Log::info("level over kills " + kills);
        tg::Application::quit();
    }

private:
    tg::Engine& engine_;
    float stoppedFor_ = 0.0f;
    bool told_ = false;
};

}  // namespace

RunResult GameRun::play(const std::string& scene, const std::string& script, double dt) {
    const std::string scriptFile = dir_.file("script.txt");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the game reads it.
    std::ofstream(scriptFile) << script;
    tg::RunOptions opt;
    opt.headless = !inWindow && !offscreen;
    // A window on SDL's offscreen driver (unless the test chose another): a real GL context, no
    // display needed.
    if (inWindow) {
        // The last argument 0 leaves a driver that is already set in the environment alone.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // sound played for real, to no device
    }
    opt.offscreen = offscreen;
    opt.scene = scene;
    opt.prefsFile = prefs_;
    opt.scriptFile = scriptFile;
    opt.trace = true;
    opt.dt = dt;
    opt.fixedStepInWindow = fixedStep;
    opt.contentDir = contentDir();
    if (autoplay) opt.addGameSystems = [](tg::Engine& engine) { engine.add<tg::game::Autoplay>(); };
    if (bonesEveryFrame) {
        // The callback is copied because the next line overwrites it. It may be empty, hence the
        // check before calling; the blocks below chain in the same way, so systems are added in
        // the order of these blocks.
        auto earlier = opt.addGameSystems;
        opt.addGameSystems = [earlier](tg::Engine& engine) {
            if (earlier) earlier(engine);
            engine.get<tg::AnimationSystem>()->setFollowWhenRead(false);
        };
    }
    if (stopWhenOver) {
        auto earlier = opt.addGameSystems;
        opt.addGameSystems = [earlier](tg::Engine& engine) {
            if (earlier) earlier(engine);
            engine.add<StopWhenOver>(engine);
        };
    }
    // The network a test installed, or else the run's own fresh local one: each start of the
    // program has a network of its own, so what an earlier run of this process left showing (a
    // rewarded video still counting down, say) must not cover this run's screens.
    if (tg::AdNetwork* installed = installedAds()) {
        auto earlier = opt.addGameSystems;
        opt.addGameSystems = [earlier, installed](tg::Engine& engine) {
            if (earlier) earlier(engine);
            engine.use<tg::AdNetwork>(*installed);
        };
    }
    RunResult result;
    tg::Log::setConsole(false);
    {
        tg::LogCapture log;
        result.status = tg::runGame(opt);
        // Copied out while the capture is still in scope.
        result.records = log.records();
    }
    // Log settings outlive the run, so they are put back for the tests that follow.
    tg::Log::setTracing(false);
    tg::Log::setConsole(true);
    return result;
}

MissionScene::MissionScene(const std::string& scene, const std::map<std::string, int>& prefs) {
    registerAll();
    tg::Log::setConsole(false);
    store = tg::PrefStore::inMemory();
    // The values have to be in place before the scene loads, since components may read them as
    // they are created.
    for (auto& [k, v] : prefs) store->setInt(k, v);
    // The engine refers to the store without owning it; the store is declared first in the class
    // and so is destroyed after the engine.
    engine.add<tg::PrefsSystem>(*store);
    if (tg::AdNetwork* installed = installedAds()) engine.use<tg::AdNetwork>(*installed);
    // A fixed seed gives each scene the same random sequence.
    tg::Random::seed(0);
    std::vector<std::string> errors;
    tg::readClipList(contentDir() + "/clips.json", errors);
    tg::BuildList build = tg::BuildList::read(contentDir() + "/build.json", errors);
    if (!errors.empty()) throw std::runtime_error(errors.front());
    std::vector<std::string> warnings;
    input.setBindings(tg::InputBindings::load(contentDir() + "/input.json", "", errors, warnings));
    if (!errors.empty()) throw std::runtime_error(errors.front());
    scenes = &engine.add<tg::SceneManager>(std::move(build));
    // Loading only requests the change; applying it here creates the scene without running a
    // frame.
    if (!scenes->loadScene(scene) || !engine.applyPendingSceneChange())
        throw std::runtime_error("cannot load " + scene);
}

MissionScene::~MissionScene() {
    tg::Log::setConsole(true);
}

void MissionScene::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
}

void MissionScene::seconds(double s, double dt) {
    // The small allowance absorbs rounding: sixty steps of 1/60 may sum to just under 1.0, which
    // would otherwise cost a sixty-first frame.
    const double end = engine.clock().realTime + s - 1e-9;
    while (engine.clock().realTime < end) engine.frame(dt);
}

// The first segment is matched against the root names and the rest is looked up below that root:
// "Canvas/CompletePanel/Kills" searches "CompletePanel/Kills" under "Canvas". When roots share a
// name, the search moves on to the next if one lacks the child.
tg::GameObject& MissionScene::object(const std::string& path) {
    std::string_view p = path;
    std::size_t slash = p.find('/');
    std::string first(p.substr(0, slash));
    for (tg::GameObject* r : engine.scene().roots())
        if (r->name == first) {
            tg::GameObject* o = slash == std::string_view::npos ? r : r->findChild(p.substr(slash + 1));
            if (o) return *o;
        }
    throw std::runtime_error("no object " + path);
}

std::string MissionScene::text(const std::string& path) {
    tg::Text* t = object(path).getComponent<tg::Text>();
    if (!t) throw std::runtime_error(path + " has no Text");
    return t->text;
}

// A path that does not exist throws rather than reading as inactive.
bool MissionScene::active(const std::string& path) { return object(path).activeInHierarchy(); }

}  // namespace tgtest
