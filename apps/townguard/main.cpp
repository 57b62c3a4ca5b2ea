// The townguard program: the game and its command line.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "PrefsCommand.h"
#include "engine/app/EngineComponents.h"
#include "engine/app/Runner.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Log.h"
#include "engine/data/BuildList.h"
#include "engine/data/SceneFile.h"
#include "game/GameComponents.h"
#include "game/bot/Autoplay.h"

namespace {

// Reads the process's command line and hands control to one of three paths. Component types are
// registered first, whichever path follows. A first word of `prefs` or `check` then takes all the
// remaining words for itself; otherwise the words are read as options into a RunOptions that is
// passed to runGame. A bad option stops the reading at once through usage, so the game starts only
// after the whole line has been accepted.
const char* const Usage = R"(usage:
  townguard [--headless|--offscreen] [options]
                                            the game in a window (headless with --headless, or where there
                                            is no display; --offscreen draws every frame without a display)
    --scene NAME|FILE   start in this scene of the build, or in a scene file, instead of build scene 0
    --prefs FILE        preference store file (default: $XDG_DATA_HOME/townguard/prefs.sqlite3)
    --seed N            seed of every random draw (default 0)
    --dt SECONDS        fixed real step of a headless or offscreen frame (default 1/60; a window runs in real time)
    --seconds T         stop after T seconds of real run time
    --frames N          stop after N frames
    --script FILE       scenario script
    --log FILE          also write the log there
    --trace             add engine events to the log
    --autoplay          a bot plays the soldier through the same controls a player uses
  townguard prefs [--prefs FILE] list | get KEY | set int|float|string KEY VALUE | reset
  townguard check [FILE...]                 check the given scene files, or every scene of the build
)";

int usage(const std::string& message) {
    std::cerr << "townguard: " << message << "\n" << Usage;
    return tg::RunUsage;
}

// errno is cleared first because strtod sets it on a range error but never resets it. The test on
// `*end` refuses trailing text, as in "1.5s". Empty text needs its own test, since there `end`
// already points at the terminator. strtod also accepts "inf" and "nan", so callers must do their
// own range checks.
bool number(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && errno == 0 && *end == '\0';
}

// Base 10 is fixed, so "010" is ten and "0x10" is refused at the x. A minus sign is accepted,
// which leaves it to callers to turn negatives away.
bool whole(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && errno == 0 && *end == '\0';
}

// Faults from the clip list, the build list and the scenes gather in one list before anything is
// printed. One bad scene therefore doesn't hide the faults of the next, and a fault in the clip
// list gives status 1 even when the named scenes have none.
int check(const std::vector<std::string>& files) {
    std::string content = tg::defaultContentDir();
    std::vector<std::string> targets = files;
    std::vector<std::string> faults;
    tg::readClipList(content + "/clips.json", faults);
    // With no files named, the scenes to check come from the build list, and faults in reading
    // that list count too.
    if (targets.empty()) {
        tg::BuildList build = tg::BuildList::read(content + "/build.json", faults);
        for (auto& e : build.entries()) targets.push_back(e.file);
    }
    for (auto& f : targets)
        for (auto& fault : tg::SceneFile::check(f, content + "/templates")) faults.push_back(fault);
    for (auto& f : faults) std::cout << f << "\n";
    if (faults.empty()) std::cout << "check: " << targets.size() << " scene files are sound\n";
    return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tg::registerEngineComponents();
    tg::game::registerGameComponents();

    // Subcommands are recognised only as the first word. In `townguard --trace prefs`, the second
    // word reaches the option loop and is refused as unknown.
    if (!args.empty() && args[0] == "prefs") {
        return tg::runPrefsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    }
    if (!args.empty() && args[0] == "check") {
        tg::Log::setConsole(false);
        return check(std::vector<std::string>(args.begin() + 1, args.end()));
    }

    tg::RunOptions opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word whatever it looks like, so `--scene --headless` names a scene
        // "--headless". It advances the loop's own `i`, which keeps the value from being read as
        // an option; `a` still refers to the option's word, so messages name the right one.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--autoplay") {
            // No engine exists yet, so the bot is kept as a function that adds it to the engine it
            // is given.
            opt.addGameSystems = [](tg::Engine& engine) { engine.add<tg::game::Autoplay>(); };
        } else if (a == "--offscreen") {
            opt.offscreen = true;
        } else if (a == "--trace") {
            opt.trace = true;
        } else if (a == "--help" || a == "-h") {
            // Ends the reading here: words after the help option aren't looked at, though a faulty
            // one before it has already been reported.
            std::cout << Usage;
            return 0;
        } else if (a == "--scene" || a == "--prefs" || a == "--script" || a == "--log") {
            if (!value(v)) return usage(a + " needs a value");
            // An empty value would quietly mean the default (for --prefs, the player's own store).
            if (v.empty()) return usage(a + " needs a value that is not empty");
            (a == "--scene" ? opt.scene : a == "--prefs" ? opt.prefsFile : a == "--script" ? opt.scriptFile : opt.logFile) = v;
        } else if (a == "--seed") {
            long long n = 0;
            // The order matters: `n` is compared only once a word has been taken and parsed in
            // full. "-5" parses well and is stopped by the last test.
            if (!value(v) || !whole(v, n) || n < 0) return usage("--seed needs a whole number of 0 or more");
            opt.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--dt") {
            double d = 0;
            // `!(d > 0)` also refuses NaN, which `d <= 0` would let through because comparisons
            // with NaN are false. Infinity falls to the upper bound.
            if (!value(v) || !number(v, d) || !(d > 0) || d > 1) return usage("--dt needs a number of seconds above 0, at most 1");
            opt.dt = d;
        } else if (a == "--seconds") {
            double d = 0;
            // The same negated form refuses NaN along with negative numbers, while 0 is accepted.
            if (!value(v) || !number(v, d) || !(d >= 0)) return usage("--seconds needs a number of seconds");
            opt.seconds = d;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v) || !whole(v, n) || n < 0) return usage("--frames needs a whole number");
            opt.frames = static_cast<long>(n);
        } else {
            // Stray words without a dash end up here as well.
            return usage("unknown option " + a);
        }
    }
    return tg::runGame(opt);
}
