// Campaign: the whole bot campaign of both missions, headless, as the campaign flow plays it: from a
// fresh store, every level entered through the level selection (pick the mission, then play, which
// starts its highest open level), played by the bot of --autoplay until the result panel, and the
// rifle bought and chosen in the gun store as soon as the coins allow. Each level is one run of the
// game, as a player's start of the program would be; the wall time counted is the runs' own, from
// the options to the exit status.
//
// Prints per level the limit, the game time the level was won at, the health the soldier lost on
// the way (what the level took out of the bot, healed or not), the frames and the wall time of the
// run; then the campaign's wall time. With --repetitions N the campaign is played N times over,
// each from a fresh store, and the median is printed too. Exits 1 if any level is lost.
// Run: taskset -c 3 build/bin/bench_campaign --repetitions 3
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/EngineComponents.h"
#include "engine/app/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Value.h"
#include "engine/prefs/PrefStore.h"
#include "game/GameComponents.h"
#include "game/bot/Autoplay.h"
#include "game/characters/CharacterHealth.h"

namespace {

using namespace tg;
const std::string Content = TOWNGUARD_SOURCE_CONTENT;
constexpr double Dt = 1.0 / 60.0;
constexpr int RiflePrice = 1500;  // content/guns.json

struct Level {
    std::string scene;
    std::string counter;
    int level = 0;
    double seconds = 0;
};

std::vector<Level> levelTable() {
    ParseResult r = readJsonFile(Content + "/missions/levels.json");
    if (!r.value) {
        std::fprintf(stderr, "campaign: %s\n", r.error.c_str());
        std::exit(2);
    }
    std::vector<Level> out;
    const Value::Array& missions = r.value->find("missions")->asArray();
    for (std::size_t m = 0; m < missions.size(); ++m) {
        const Value::Array& levels = missions[m].find("levels")->asArray();
        for (std::size_t l = 0; l < levels.size(); ++l)
            out.push_back({"Mission" + std::to_string(m + 1), "M" + std::to_string(m + 1) + "UnlockedLevel",
                           static_cast<int>(l), levels[l].find("seconds")->asNumber()});
    }
    return out;
}

// Notes the frame the mission scene began, the soldier's lost health and, once a result panel has
// stopped the game (the time scale down to 0.001) for a real second, which panel it was; then ends
// the run.
class Watch : public EngineSystem {
public:
    Watch(Engine& engine, const std::string& mission, long& entered, long& over, bool& won, float& hurt)
        : engine_(engine), mission_(mission), entered_(entered), over_(over), won_(won), hurt_(hurt) {}
    PhaseSet phases() const override { return Phase::Update; }
    void run(Phase) override {
        if (engine_.scene().name != mission_) return;
        if (entered_ < 0) entered_ = static_cast<long>(Time::frameCount());
        if (GameObject* soldier = engine_.findWithTag("Player"))
            if (auto* h = soldier->getComponent<game::CharacterHealth>()) {
                if (lastHealth_ >= 0.0f && h->Health < lastHealth_) hurt_ += lastHealth_ - std::max(h->Health, 0.0f);
                lastHealth_ = std::max(h->Health, 0.0f);
            }
        if (Time::timeScale() > 0.01f) {
            stoppedFor_ = 0.0f;
            return;
        }
        if (stoppedFor_ == 0.0f) over_ = static_cast<long>(Time::frameCount());
        stoppedFor_ += Time::realDeltaTime();
        if (stoppedFor_ < 1.0f || told_) return;
        told_ = true;
        GameObject* panel = engine_.find("Canvas/CompletePanel");
        won_ = panel && panel->activeInHierarchy();
        Application::quit();
    }

private:
    Engine& engine_;
    std::string mission_;
    long& entered_;
    long& over_;
    bool& won_;
    float& hurt_;
    float lastHealth_ = -1.0f;
    float stoppedFor_ = 0.0f;
    bool told_ = false;
};

struct Played {
    int status = -1;
    double wallSeconds = 0;
    long entered = -1, over = -1;
    bool won = false;
    float hurt = 0.0f;
};

Played play(const std::string& dir, const std::string& prefs, const std::string& scene, const std::string& script,
            const std::string& mission) {
    const std::string scriptFile = dir + "/script.txt";
    std::ofstream(scriptFile) << script;
    Played p;
    RunOptions opt;
    opt.headless = true;
    opt.scene = scene;
    opt.prefsFile = prefs;
    opt.scriptFile = scriptFile;
    opt.dt = Dt;
    opt.contentDir = Content;
    opt.addGameSystems = [&p, mission](Engine& engine) {
        engine.add<game::Autoplay>();
        if (!mission.empty()) engine.add<Watch>(engine, mission, p.entered, p.over, p.won, p.hurt);
    };
    const auto t0 = std::chrono::steady_clock::now();
    p.status = runGame(opt);
    p.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return p;
}

int prefInt(const std::string& prefs, const std::string& key) {
    PrefOpenResult r = PrefStore::open(prefs);
    return r ? r.store->getInt(key, 0) : 0;
}

// One whole campaign from a fresh store; the wall time of its runs, or a negative number if a level
// was lost or a run failed.
double campaign(const std::vector<Level>& levels, bool print) {
    char pattern[] = "/tmp/townguard-campaign-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("campaign: mkdtemp");
        return -1;
    }
    const std::string dir = made, prefs = dir + "/prefs.sqlite3";
    double total = 0;
    bool ok = true;
    if (print) std::printf("%-10s %5s %8s %9s %6s %7s %8s\n", "mission", "level", "limit s", "won at s", "hurt", "frames", "wall ms");
    for (const Level& lv : levels) {
        const Played p = play(dir, prefs, "LevelSelection",
                              "at 0.3 click " + lv.scene + "\nat 0.6 click Play\nat 600 quit\n", lv.scene);
        total += p.wallSeconds;
        const double wonAt = p.entered >= 0 && p.over >= 0 ? static_cast<double>(p.over - p.entered) * Dt - 2.0 : -1;
        if (print)
            std::printf("%-10s %5d %8.0f %9.1f %6.0f %7ld %8.1f%s\n", lv.scene.c_str(), lv.level, lv.seconds, wonAt,
                        p.hurt, p.over - p.entered, p.wallSeconds * 1000.0, p.won ? "" : "  LOST");
        if (p.status != 0 || !p.won) {
            ok = false;
            break;
        }
        // The rifle, once the coins are there, as the flow buys it.
        if (prefInt(prefs, "Gun2") == 0 && prefInt(prefs, "TotalEarning") >= RiflePrice) {
            const Played store = play(dir, prefs, "MainMenu",
                                      "at 0.3 press AdPlaceholderControls.closeRewardedVideo\nat 1.5 click Guns\n"
                                      "at 1.7 call GunSelection.SelectGun 1\nat 2.0 click Buy\nat 2.4 click Select\n"
                                      "at 2.6 quit\n",
                                      "");
            total += store.wallSeconds;
            if (print) std::printf("%-10s %5s %8s %9s %6s %7s %8.1f\n", "GunStore", "-", "-", "-", "-", "-", store.wallSeconds * 1000.0);
            if (store.status != 0 || prefInt(prefs, "Gun2") != 1) {
                std::printf("campaign: the rifle was not bought\n");
                ok = false;
                break;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (print) std::printf("campaign wall time: %.2f s%s\n", total, ok ? "" : " (not finished)");
    return ok ? total : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) repetitions = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_campaign [--repetitions N]\n");
            return 2;
        }
    }
    registerEngineComponents();
    game::registerGameComponents();
    Log::setConsole(false);
    const std::vector<Level> levels = levelTable();
    std::vector<double> walls;
    for (int r = 0; r < repetitions; ++r) {
        const double w = campaign(levels, r == 0);
        if (w < 0) return 1;
        walls.push_back(w);
        if (r > 0) std::printf("campaign wall time: %.2f s\n", w);
    }
    std::sort(walls.begin(), walls.end());
    std::printf("campaign median over %d: %.2f s (goal under 60 s)\n", repetitions, walls[walls.size() / 2]);
    return 0;
}
