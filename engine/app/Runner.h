// Runner: one run of the game, headless or (later) in a window, from options to exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tg {

class Engine;

struct RunOptions {
    bool headless = false;
    // Full frames drawn without a display (SDL's offscreen driver), at the fixed step `dt` and as
    // fast as they draw: what a window would show, repeatable, for screenshots in CI.
    bool offscreen = false;
    std::string scene;          // name of a build scene, or a scene file; empty: build scene 0
    std::string prefsFile;      // empty: the user's data folder
    std::uint64_t seed = 0;
    double dt = 1.0 / 60.0;     // real step of a headless frame
    bool fixedStepInWindow = false;  // a window run steps by dt too, paced to it: repeatable
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string scriptFile;
    std::string logFile;
    bool trace = false;
    std::string contentDir;     // empty: found beside the program
    // Adds systems of the game's own to the engine (the bot of --autoplay), after the engine's.
    std::function<void(Engine&)> addGameSystems;
};

// Exit statuses of a run.
enum RunStatus { RunOk = 0, RunFailed = 1, RunUsage = 2, RunScriptFailed = 3 };

// Runs the game; the game's components must be registered first.
int runGame(const RunOptions& options);

// A run with no time limit stops after this long, so that a forgotten run never hangs a machine.
constexpr double DefaultRunSeconds = 60.0;

}  // namespace tg
