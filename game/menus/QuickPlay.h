// QuickPlay: the stand-in main menu's one behaviour until the real menus arrive. Its buttons pick
// a mission and play it from that mission's highest unlocked level, handing over through the
// preference store as every screen does, and show the coin balance and the level each mission
// goes on from.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class QuickPlay : public Component {
    TG_COMPONENT(QuickPlay)
public:
    Ref<Text> Balance;
    std::vector<Ref<Text>> MissionLevels;  // entry 0 for mission 1, entry 1 for mission 2
    static constexpr int LastLevel = 14;  // each mission has levels 0 to 14

    void onStart() override;
    // Mission 0 or 1.
    void PlayMission(int mission);
    void Quit();

private:
    // The level a mission plays next, counted from 0: its unlock counter, at most the last.
    static int nextLevel(int mission);
};

}  // namespace tg::game
