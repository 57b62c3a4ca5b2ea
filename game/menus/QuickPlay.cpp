#include "game/menus/QuickPlay.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "game/state/GlobalScripts.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void QuickPlay::describe(Schema<QuickPlay>& s) {
    s.field("Balance", &QuickPlay::Balance);
    s.field("MissionLevels", &QuickPlay::MissionLevels);
    s.operation("PlayMission", &QuickPlay::PlayMission);
    s.operation("Quit", &QuickPlay::Quit);
}

void QuickPlay::onStart() {
    Time::setTimeScale(1.0f);
    if (Balance) Balance->text = std::to_string(get(keys::TotalEarning));
    for (std::size_t m = 0; m < MissionLevels.size() && m < 2; ++m)
        if (Text* label = MissionLevels[m].get())
            label->text = "Level " + std::to_string(nextLevel(static_cast<int>(m)) + 1);
}

int QuickPlay::nextLevel(int mission) {
    const int unlocked = get(mission == 0 ? keys::M1UnlockedLevel : keys::M2UnlockedLevel);
    return std::clamp(unlocked, 0, LastLevel);
}

void QuickPlay::PlayMission(int mission) {
    if (mission != 0 && mission != 1) {
        Log::error("QuickPlay: there is no mission " + std::to_string(mission));
        return;
    }
    selectMission(mission);
    playSelectedMission();
    // Completing the last level leaves the counter one past it; replay the last one rather than
    // enter a level the mission does not have.
    if (get(keys::Level) > LastLevel) {
        Log::info("QuickPlay: mission " + std::to_string(mission) + " is cleared; replaying its last level");
        set(keys::Level, LastLevel);
    }
    Log::info("QuickPlay: mission " + std::to_string(mission) + ", level " + std::to_string(get(keys::Level)));
    // The level index is known from here on, for whatever in the mission scene reads it first.
    GlobalScripts::CurrLevelIndex = get(keys::Level);
    SceneManager::current()->loadScene(mission == 0 ? "Mission1" : "Mission2");
}

void QuickPlay::Quit() { Application::quit(); }

}  // namespace tg::game
