/*
 * Runs a timed chain: onStart zeroes the shared kill count and starts Sweep, Sweep takes down the
 * targets at Interval spacing, then AllClear reports and may quit the application. The routine and
 * the delayed call are started by the strings registered in describe, so both places must agree.
 */
#include "game/sandbox/SandboxDrill.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/state/GlobalScripts.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void SandboxDrill::describe(Schema<SandboxDrill>& s) {
    s.field("Targets", &SandboxDrill::Targets);
    s.field("Interval", &SandboxDrill::Interval);
    s.field("QuitWhenClear", &SandboxDrill::QuitWhenClear);
    s.routine("Sweep", &SandboxDrill::Sweep);
    s.operation("AllClear", &SandboxDrill::AllClear);
}

void SandboxDrill::onStart() {
    GlobalScript::Killed = 0;
    Log::info("sandbox: saved level " + std::to_string(get(keys::Level)) + ", balance " +
              std::to_string(get(keys::TotalEarning)) + " coins");
    remaining_ = static_cast<int>(Targets.size());
    Log::info("Enemy :" + std::to_string(remaining_));
    startRoutine("Sweep");
}

Routine SandboxDrill::Sweep() {
    for (Ref<GameObject> target : Targets) {
        co_await seconds(Interval);
        // A missing target has still cost its Interval wait, but it adds no kill.
        if (!target) continue;  // already gone
        // The name is read before the object is destroyed.
        Log::info("sandbox: " + target->name + " down");
        engine().destroy(*target);
        ++GlobalScript::Killed;
        --remaining_;
        Log::info("Enemy :" + std::to_string(remaining_));
    }
    invoke("AllClear", 0.5);
}

void SandboxDrill::AllClear() {
    Log::info("sandbox: all clear, " + std::to_string(GlobalScript::Killed) + " down in " +
              std::to_string(static_cast<int>(Time::time())) + " s");
    if (QuitWhenClear) Application::quit();
}

}  // namespace tg::game
