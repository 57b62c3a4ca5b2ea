/*
 * Runs the mission and level screen from the preference store: the stored mission picks the unlock
 * counter, and the counter decides which level buttons can be pressed. Creation and a mission pick
 * both go through UnlockMission, which shows the mission's panel, caches the counter in
 * unlockLevelNum and passes it to UnlockLevels for buttons, locks and marker. LoadLevel checks
 * against that cached number, so UnlockMission has to run first. Play reads mission and counter
 * afresh, stores the level and hands the mission's scene to a SceneLoader.
 */
#include "game/menus/LevelSelection.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "game/ads/TovrelAds.h"
#include "game/menus/SceneLoader.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

Ref<LevelSelection> LevelSelection::instance;

void LevelSelection::describe(Schema<LevelSelection>& s) {
    s.field("loading", &LevelSelection::loading);
    s.field("Mission1levelsHolder", &LevelSelection::Mission1levelsHolder);
    s.field("Mission2levelsHolder", &LevelSelection::Mission2levelsHolder);
    s.field("Mission1levelsHover", &LevelSelection::Mission1levelsHover);
    s.field("Mission2levelsHover", &LevelSelection::Mission2levelsHover);
    s.field("MissionHolder", &LevelSelection::MissionHolder);
    s.field("MissionHover", &LevelSelection::MissionHover);
    s.field("LevelObjHolder", &LevelSelection::LevelObjHolder);
    s.field("Mission1", &LevelSelection::Mission1);
    s.field("Mission2", &LevelSelection::Mission2);
    s.field("EarningText", &LevelSelection::EarningText);
    s.operation("SelectMission", &LevelSelection::SelectMission);
    s.operation("LoadLevel", &LevelSelection::LoadLevel);
    s.operation("Play", &LevelSelection::Play);
    s.operation("BackButton", &LevelSelection::BackButton);
    // BackButton passes this name to invoke as text, so a rename has to reach that string too.
    s.operation("LoadingMainMenu", &LevelSelection::LoadingMainMenu);
    s.operation("FreeCash", &LevelSelection::FreeCash);
    s.operation("Earning_Reward", &LevelSelection::Earning_Reward);
    s.operation("UnlockMission", &LevelSelection::UnlockMission);
    s.operation("UnlockLevels", &LevelSelection::UnlockLevels);
    s.validate(&LevelSelection::validate);
}

// The arrays must reach every index the stored values can: both missions, and a marker for
// every level button.
void LevelSelection::validate(std::vector<std::string>& faults) const {
    // Records a fault and carries on, so one pass reports every short list. With 5 level buttons
    // and 4 markers the text is "Mission1levelsHover has 4 entries; each level button needs 5".
    auto atLeast = [&](std::size_t n, std::size_t want, const char* field, const char* why) {
        if (n < want)
            faults.push_back(std::string(field) + " has " + std::to_string(n) + " entries; " + why + " needs " +
                             std::to_string(want));
    };
    atLeast(MissionHolder.size(), 2, "MissionHolder", "each of the two missions");
    atLeast(MissionHover.size(), 2, "MissionHover", "each of the two missions");
    atLeast(LevelObjHolder.size(), 2, "LevelObjHolder", "each of the two missions");
    atLeast(Mission1levelsHover.size(), Mission1levelsHolder.size(), "Mission1levelsHover", "each level button");
    atLeast(Mission2levelsHover.size(), Mission2levelsHolder.size(), "Mission2levelsHover", "each level button");
    // Needs its own check: with no buttons the marker test above asks for 0 entries and passes.
    if (Mission1levelsHolder.empty()) faults.push_back("Mission1levelsHolder has no level buttons");
    if (Mission2levelsHolder.empty()) faults.push_back("Mission2levelsHolder has no level buttons");
}

void LevelSelection::onCreate() {
    Application::setScreenNeverSleeps(true);
    instance = this;
    if (get(keys::UnlockedMission) == 0) set(keys::UnlockedMission, 0);
    unlockMissionNum = get(keys::UnlockedMission);
    UnlockMission(unlockMissionNum);
    Earning_Reward();
}

void LevelSelection::onStart() {
    Time::setTimeScale(1.0f);
    levelNumber = 1;
}

// Any value but 0 gives the second mission's list, so callers make sure the mission is 0 or 1
// first.
const std::vector<Ref<Button>>& LevelSelection::levelButtons(int mission) const {
    return mission == 0 ? Mission1levelsHolder : Mission2levelsHolder;
}

const std::vector<Ref<GameObject>>& LevelSelection::levelMarkers(int mission) const {
    return mission == 0 ? Mission1levelsHover : Mission2levelsHover;
}

// Clears the whole list before lighting one marker, so at most one stays lit. A level outside the
// list, such as the -1 UnlockLevels passes for a mission without buttons, leaves none lit.
void LevelSelection::highlightLevel(int mission, int level) {
    const auto& markers = levelMarkers(mission);
    for (const Ref<GameObject>& m : markers)
        if (GameObject* o = m.get()) o->setActive(false);
    if (level >= 0 && level < static_cast<int>(markers.size())) markers[static_cast<std::size_t>(level)]->setActive(true);
}

void LevelSelection::UnlockMission(int num) {
    // A stored selection the screen has no mission for shows nothing and starts nothing.
    if (num < 0 || num >= static_cast<int>(MissionHolder.size()) || num >= static_cast<int>(LevelObjHolder.size())) {
        Log::info("mission :" + std::to_string(num));
        Log::warn("LevelSelection: there is no mission " + std::to_string(num) + " on this screen");
        return;
    }
    // Missions open in order: for num 1, buttons 0 and 1 become pressable and both markers go off,
    // then marker 1 alone is lit below. A short MissionHover costs just the marker, which is why
    // it is tested apart from the two lists above.
    for (int i = 0; i <= num; ++i) {
        MissionHolder[static_cast<std::size_t>(i)]->interactable = true;
        if (static_cast<std::size_t>(i) < MissionHover.size()) MissionHover[static_cast<std::size_t>(i)]->setActive(false);
    }
    if (static_cast<std::size_t>(num) < MissionHover.size()) MissionHover[static_cast<std::size_t>(num)]->setActive(true);
    for (const Ref<GameObject>& panel : LevelObjHolder)
        if (GameObject* p = panel.get()) p->setActive(false);
    LevelObjHolder[static_cast<std::size_t>(num)]->setActive(true);
    Log::info("mission :" + std::to_string(num));

    // The counter follows the stored mission, not num; onCreate and SelectMission pass the stored
    // value, so for them the two agree. Without a counter key the level buttons and unlockLevelNum
    // stay as they were.
    const std::optional<IntKey> counter = unlockCounterKey(get(keys::UnlockedMission));
    if (!counter) return;
    if (get(*counter) == 0) set(*counter, 0);
    unlockLevelNum = get(*counter);
    // The game never stores a counter below 0; a damaged store's is read as 0, so the screen shows
    // the first level open, as play (which starts it) and a fresh install do.
    if (unlockLevelNum < 0) {
        Log::warn("LevelSelection: mission " + std::to_string(num + 1) + "'s unlock counter is " +
                  std::to_string(unlockLevelNum) + "; its first level is open");
        unlockLevelNum = 0;
    }
    UnlockLevels(unlockLevelNum);
}

void LevelSelection::UnlockLevels(int num) {
    const std::int32_t mission = get(keys::UnlockedMission);
    if (mission != 0 && mission != 1) return;
    const auto& buttons = levelButtons(mission);
    // A mission whose last level is done has its counter one past its buttons: every level is
    // open, and the last one is the highest.
    const int last = static_cast<int>(buttons.size()) - 1;
    // With 5 buttons, a counter of 2 opens levels 0 to 2 and locks 3 and 4; a counter of 5 is cut
    // to 4, which opens all five and puts the marker on the last.
    const int open = std::min(num, last);
    // Open levels can be pressed; locked ones stay dimmed and show their badge.
    for (int i = 0; i <= last; ++i) {
        Button* b = buttons[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        b->interactable = i <= open;
        if (GameObject* lock = b->gameObject().findChild("Lock")) lock->setActive(i > open);
    }
    highlightLevel(mission, open);
    Log::info("UnlockLevel :" + std::to_string(num));
}

void LevelSelection::SelectMission(int mission) {
    if (mission < 0 || mission >= static_cast<int>(LevelObjHolder.size()) ||
        mission >= static_cast<int>(MissionHover.size())) {
        Log::error("LevelSelection: there is no mission " + std::to_string(mission) + " on this screen");
        return;
    }
    for (std::size_t i = 0; i < LevelObjHolder.size(); ++i) {
        LevelObjHolder[i]->setActive(false);
        MissionHover[i]->setActive(false);
    }
    LevelObjHolder[static_cast<std::size_t>(mission)]->setActive(true);
    MissionHover[static_cast<std::size_t>(mission)]->setActive(true);
    set(keys::UnlockedMission, mission);
    // UnlockMission looks the counter up through the stored mission, so the key must be written
    // before this call.
    unlockMissionNum = get(keys::UnlockedMission);
    UnlockMission(unlockMissionNum);
}

// Loads no scene: it stores the chosen level and moves the marker. With unlockLevelNum at 2,
// levels 0 to 2 are taken, while 3 and -1 return before anything is stored.
void LevelSelection::LoadLevel(int levelNum) {
    if (levelNum > unlockLevelNum) return;  // a locked level
    if (levelNum < 0) return;
    set(keys::Level, levelNum);
    const std::int32_t mission = get(keys::UnlockedMission);
    if (mission != 0 && mission != 1) return;
    highlightLevel(mission, levelNum);
}

void LevelSelection::Play(Ref<GameObject> Loader) {
    withAds([](TovrelAds& a) { a.ShowRewardedVideo(); });
    const std::int32_t mission = get(keys::UnlockedMission);
    if (mission != 0 && mission != 1) return;
    // A null loader does not end the method: the level is still stored, but no scene change
    // starts.
    SceneLoader* loader = SceneLoader::on(Loader, "LevelSelection");
    // "Level" is written before the loader's first frame, long before the mission scene's
    // objects are created and read it.
    const std::int32_t counter = get(*unlockCounterKey(mission));
    // With 15 buttons last is 14, so a counter of 15 is stored as level 14 and one of -3 as level
    // 0. Without buttons last is -1; the inner max then keeps the upper bound at 0, since
    // std::clamp needs its bounds in order.
    const int last = static_cast<int>(levelButtons(mission).size()) - 1;
    if (counter > last) {
        Log::info("LevelSelection: mission " + std::to_string(mission + 1) +
                  " is cleared; replaying its last level");
    }
    set(keys::Level, std::clamp(counter, 0, std::max(last, 0)));
    if (loader) loader->LoadScene(mission == 0 ? Mission1 : Mission2);
    Log::info((mission == 0 ? "Mission1:" : "Mission2:") + std::to_string(get(keys::Level)));
}

// The overlay goes up at once and the scene change follows 3 seconds later.
void LevelSelection::BackButton() {
    loading->setActive(true);
    invoke("LoadingMainMenu", 3.0);
}

void LevelSelection::LoadingMainMenu() { SceneManager::current()->loadScene("MainMenu"); }

// The label holds a copy of the balance as text, so it has to be rewritten after the coins are
// added.
void LevelSelection::FreeCash() {
    addCoins(100);
    Earning_Reward();
}

// Grants nothing; it just redraws the balance from the store.
void LevelSelection::Earning_Reward() { EarningText->text = std::to_string(get(keys::TotalEarning)); }

}  // namespace tg::game
