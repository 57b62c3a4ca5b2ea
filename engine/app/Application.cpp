// Application-wide switches.
#include "engine/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

extern char** environ;

namespace tg {
namespace {

// What the application's switches hold, one set per engine.
struct AppState {
    bool quit = false;
    bool opensUrls = false;
    bool neverSleeps = false;
    std::string identifier = "com.townguard.game";
};

AppState& app() {
    if (Engine* e = Engine::current()) {
        if (AppState* s = e->get<AppState>()) return *s;
        return e->add<AppState>();
    }
    // No engine at all (a tool, or code before the run): a set that goes with no run.
    static AppState loose;
    return loose;
}

}  // namespace

void Application::quit() {
    if (!app().quit) Log::trace("quit");
    app().quit = true;
}
bool Application::quitRequested() { return app().quit; }
void Application::resetQuit() { app().quit = false; }

void Application::openUrl(const std::string& address) {
    Log::trace("url " + address);
    if (!app().opensUrls) return;
    // No shell: the address is one argument of the opener, whatever it holds. One that starts
    // with a dash would be read as an option of the opener, so it is not handed over.
    if (address.empty() || address[0] == '-') {
        Log::warn("app: not an address to open: \"" + address + "\"");
        return;
    }
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        Log::warn("app: cannot open " + address + ": no xdg-open");
        return;
    }
    // The opener may take a while to hand over to the browser; a thread waits for it so that it
    // leaves no zombie behind and the frame never waits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}
void Application::setOpensUrls(bool on) { app().opensUrls = on; }

const std::string& Application::identifier() { return app().identifier; }
void Application::setIdentifier(std::string id) { app().identifier = std::move(id); }

void Application::setScreenNeverSleeps(bool on) { app().neverSleeps = on; }
bool Application::screenNeverSleeps() { return app().neverSleeps; }

}  // namespace tg
