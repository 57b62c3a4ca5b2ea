// QuickPlay: the stand-in main menu's one behaviour until the real menus arrive. Its buttons pick
// a mission and play it from that mission's highest unlocked level, handing over through the
// preference store as every screen does, and show the coin balance.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class QuickPlay : public Component {
    TG_COMPONENT(QuickPlay)
public:
    Ref<Text> Balance;
    static constexpr int LastLevel = 14;  // each mission has levels 0 to 14

    void onStart() override;
    // Mission 0 or 1.
    void PlayMission(int mission);
    void Quit();
};

}  // namespace tg::game
