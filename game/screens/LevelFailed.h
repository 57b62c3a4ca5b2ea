// LevelFailed: the mission-failed panel. It shows kills and time left, zero coins, and plays the
// failure sound over the stopped music.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class LevelFailed : public Component {
    TG_COMPONENT(LevelFailed)
public:
    Ref<Text> killzombies;
    Ref<Text> Time;
    Ref<Text> EarningText;
    AudioClip failedsound;

    void onEnable() override;
};

}  // namespace tg::game
